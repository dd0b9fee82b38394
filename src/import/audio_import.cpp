#include "import/audio_import.h"

#include <sndfile.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "core/wave.h"
#include "io/output_file.h"

namespace tavlenor::import {
namespace {

struct SndfileCloser {
  void operator()(SNDFILE* f) const { sf_close(f); }
};
using Sndfile = std::unique_ptr<SNDFILE, SndfileCloser>;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

std::string format_name(int format) {
  const int major = format & SF_FORMAT_TYPEMASK;
  const int sub = format & SF_FORMAT_SUBMASK;
  switch (major) {
    case SF_FORMAT_FLAC:
      return "FLAC";
    case SF_FORMAT_OGG:
      return sub == SF_FORMAT_OPUS ? "Ogg Opus" : sub == SF_FORMAT_VORBIS ? "Ogg Vorbis" : "Ogg";
    case SF_FORMAT_MPEG:
      return "MP3";
    case SF_FORMAT_AIFF:
      return "AIFF";
    case SF_FORMAT_CAF:
      return "CAF";
    case SF_FORMAT_W64:
      return "W64";
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_RF64:
      return "WAVE";
    default:
      break;
  }
  SF_FORMAT_INFO info{};
  info.format = major;
  if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof info) == 0 && info.name != nullptr) {
    return info.name;
  }
  return "audio";
}

// More than 16 bits of resolution: wide integers, floats and the lossless codings that keep them.
bool wider_than_16_bits(int format) {
  switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
    case SF_FORMAT_ALAC_20:
    case SF_FORMAT_ALAC_24:
    case SF_FORMAT_ALAC_32:
      return true;
    default:
      return false;
  }
}

// Whether the WAVE loader should have the file: it cannot be opened (the loader says so), or it
// is a RIFF file of some form, little- or big-endian (the loader reads WAVE and names what else
// it is not).
bool for_the_wave_loader(const char* path) {
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path, "rb"));
  if (!f) return true;
  char id[4] = {};
  if (std::fread(id, 1, 4, f.get()) != 4) return false;
  return std::memcmp(id, "RIFF", 4) == 0 || std::memcmp(id, "RF64", 4) == 0 ||
         std::memcmp(id, "BW64", 4) == 0 || std::memcmp(id, "RIFX", 4) == 0;
}

void put_le(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>((value >> (8 * i)) & 0xff));
}

std::vector<uint8_t> wave_header(int channels, int rate, int bits, uint32_t data_bytes) {
  const auto align = static_cast<uint32_t>(channels * bits / 8);
  std::vector<uint8_t> h;
  h.insert(h.end(), {'R', 'I', 'F', 'F'});
  put_le(h, 36 + data_bytes + (data_bytes & 1), 4);
  h.insert(h.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put_le(h, 16, 4);
  put_le(h, 1, 2);
  put_le(h, static_cast<uint32_t>(channels), 2);
  put_le(h, static_cast<uint32_t>(rate), 4);
  put_le(h, static_cast<uint32_t>(rate) * align, 4);
  put_le(h, align, 2);
  put_le(h, static_cast<uint32_t>(bits), 2);
  h.insert(h.end(), {'d', 'a', 't', 'a'});
  put_le(h, data_bytes, 4);
  return h;
}

bool same_file(const char* a, const char* b) {
  struct stat sa;
  struct stat sb;
  return stat(a, &sa) == 0 && stat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Decodes every frame into little-endian samples of `bits` bits; false when the data would not
// fit a WAVE file the program can open. libsndfile gives every coding as doubles at full scale 1,
// exact for integer sources, so 16- and 24-bit sources come back bit for bit.
bool decode_samples(SNDFILE* in, int channels, int bits, std::vector<uint8_t>& out,
                    int64_t& frames) {
  constexpr sf_count_t kFramesPerRead = 4096;
  const size_t max_bytes = static_cast<size_t>(std::numeric_limits<int32_t>::max()) - 44;
  const double full = bits == 24 ? 8388608.0 : 32768.0;
  std::vector<double> block(static_cast<size_t>(kFramesPerRead * channels));
  frames = 0;
  for (;;) {
    const sf_count_t got = sf_readf_double(in, block.data(), kFramesPerRead);
    if (got <= 0) break;
    frames += got;
    const auto values = static_cast<size_t>(got * channels);
    if (out.size() + values * static_cast<size_t>(bits / 8) > max_bytes) return false;
    for (size_t i = 0; i < values; ++i) {
      const double x = std::isfinite(block[i]) ? std::round(block[i] * full) : 0.0;
      const auto v = static_cast<uint32_t>(static_cast<int32_t>(std::clamp(x, -full, full - 1)));
      out.push_back(static_cast<uint8_t>(v));
      out.push_back(static_cast<uint8_t>(v >> 8));
      if (bits == 24) out.push_back(static_cast<uint8_t>(v >> 16));
    }
  }
  return true;
}

// The coding of a WAVE file that the loader refuses for its coding alone; empty otherwise.
std::string unread_wave_coding(const char* path) {
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path, "rb"));
  if (!f) return {};
  return read_wave_header(f.get()).unsupported_coding;
}

// The name of a source format as the program says it: a WAVE file's unread coding after "WAVE, ".
std::string source_format_name(int format, const std::string& wave_coding) {
  return wave_coding.empty() ? format_name(format) : "WAVE, " + wave_coding;
}

}  // namespace

AudioProbe probe_audio(const char* path) {
  AudioProbe probe;
  // A WAVE file in a coding the loader does not read (ADPCM, GSM, MP3 inside WAVE, ...) is
  // offered for conversion too, when libsndfile decodes it.
  const std::string wave_coding = unread_wave_coding(path);
  if (for_the_wave_loader(path) && wave_coding.empty()) {
    probe.kind = FileKind::wave;
    probe.format_name = "WAVE";
    return probe;
  }
  SF_INFO info{};
  Sndfile in(sf_open(path, SFM_READ, &info));
  if (!in || info.channels <= 0 || info.samplerate <= 0) {
    // What libsndfile cannot decode either: the WAVE loader names the coding.
    if (!wave_coding.empty()) probe.kind = FileKind::wave;
    return probe;
  }
  probe.kind = FileKind::convertible;
  probe.format_name = source_format_name(info.format, wave_coding);
  probe.wave_coding = wave_coding;
  probe.channels = info.channels;
  probe.sample_rate = info.samplerate;
  probe.output_bits = wider_than_16_bits(info.format) ? 24 : 16;
  return probe;
}

bool conversion_available() { return true; }

ConversionResult convert_to_wave(const char* source, const char* target) {
  ConversionResult result;
  SF_INFO info{};
  Sndfile in(sf_open(source, SFM_READ, &info));
  if (!in || info.channels <= 0 || info.samplerate <= 0 || info.channels > 65535) {
    result.message = kUnreadableAudio;
    return result;
  }
  if (same_file(source, target)) {
    result.message = "変換先が変換元と同じファイルです";
    return result;
  }
  const int bits = wider_than_16_bits(info.format) ? 24 : 16;
  result.format_name = source_format_name(info.format, unread_wave_coding(source));
  result.channels = info.channels;
  result.sample_rate = info.samplerate;
  result.bits = bits;
  std::vector<uint8_t> samples;
  if (!decode_samples(in.get(), info.channels, bits, samples, result.frames)) {
    result.message = "変換するとWAVEファイルのデータが大きすぎます";
    return result;
  }
  const std::vector<uint8_t> header =
      wave_header(info.channels, info.samplerate, bits, static_cast<uint32_t>(samples.size()));
  OutputFile out;
  if (out.open(target)) {
    out.write(header.data(), header.size());
    out.write(samples.data(), samples.size());
    constexpr uint8_t kPad = 0;  // the pad byte after an odd-sized chunk
    if (samples.size() % 2 != 0) out.write(&kPad, 1);
    if (out.commit()) {
      result.ok = true;
      return result;
    }
  }
  result.message =
      out.folder_not_writable()
          ? message_text({MessageId::folder_not_writable, out.error(), out.folder(), {}}).text
          : std::string("WAVEファイルを書き込めません\n\n") + std::strerror(out.error());
  return result;
}

}  // namespace tavlenor::import
