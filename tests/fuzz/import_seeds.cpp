// The seeds of the import harness: short recordings in each format libsndfile writes, a FLAC of
// a width only libFLAC reads, and a WAVE file in a coding the loader leaves to the conversion.

#include "import_seeds.h"

#include <FLAC/stream_encoder.h>
#include <sndfile.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <vector>

namespace tavlenor::fuzz {
namespace {

// A tenth of a second of a 220 Hz tone at 8 kHz, in `format`.
void write_with_sndfile(const std::filesystem::path& path, int format, int channels) {
  SF_INFO info{};
  info.samplerate = 8000;
  info.channels = channels;
  info.format = format;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  require(f != nullptr, "libsndfile cannot write a seed");
  std::vector<float> frames;
  for (int n = 0; n < 800; ++n) {
    for (int c = 0; c < channels; ++c) {
      frames.push_back(
          static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * (220 + 50 * c) * n / 8000)));
    }
  }
  sf_writef_float(f, frames.data(), 800);
  sf_close(f);
}

void write_flac_of_width(const std::filesystem::path& path, int width) {
  std::vector<int32_t> samples;
  for (int n = 0; n < 800; ++n) {
    samples.push_back(static_cast<int32_t>(
        std::lround(std::ldexp(0.3 * std::sin(2 * std::numbers::pi * 220 * n / 8000), width - 1))));
  }
  FLAC__StreamEncoder* encoder = FLAC__stream_encoder_new();
  FLAC__stream_encoder_set_channels(encoder, 1);
  FLAC__stream_encoder_set_bits_per_sample(encoder, static_cast<unsigned>(width));
  FLAC__stream_encoder_set_sample_rate(encoder, 8000);
  require(FLAC__stream_encoder_init_file(encoder, path.c_str(), nullptr, nullptr) ==
              FLAC__STREAM_ENCODER_INIT_STATUS_OK,
          "libFLAC cannot write a seed");
  FLAC__stream_encoder_process_interleaved(encoder, samples.data(), 800);
  FLAC__stream_encoder_finish(encoder);
  FLAC__stream_encoder_delete(encoder);
}

}  // namespace

void write_import_seeds(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  struct Seed {
    const char* name;
    int format;
    int channels;
  };
  for (const Seed& s : {Seed{"tone.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1},
                        Seed{"tone24.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 2},
                        Seed{"tone.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1},
                        Seed{"surround.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 6},
                        Seed{"tone.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 1},
                        Seed{"tone.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 1},
                        Seed{"tone.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1},
                        Seed{"tone.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16, 1},
                        Seed{"tone.w64", SF_FORMAT_W64 | SF_FORMAT_PCM_16, 2},
                        Seed{"ima.wav", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 1},
                        Seed{"rifx.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16 | SF_ENDIAN_BIG, 1}}) {
    write_with_sndfile(dir / s.name, s.format, s.channels);
  }
  write_flac_of_width(dir / "tone12.flac", 12);
  write_flac_of_width(dir / "tone20.flac", 20);
}

}  // namespace tavlenor::fuzz
