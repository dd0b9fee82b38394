// Recordings in other formats, written here with libsndfile, converted into PCM WAVE files that
// open with the right analysis.

#include "import/audio_import.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <numbers>

#include "core/analysis.h"
#include "core/wave.h"
#include "support/document_fixture.h"
#include "support/temp_dir.h"
#include "support/wave_builder.h"
#include "support/wave_layouts.h"

namespace tavlenor {
namespace {

constexpr double kF0 = 220.0;

// 0.6 s of a harmonic tone and 0.6 s of silence, written by libsndfile in `format`.
bool write_tone(const std::string& path, int format, int channels, int rate) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (f == nullptr) return false;
  std::vector<float> frames;
  const int tone = rate * 6 / 10;
  for (int n = 0; n < 2 * tone; ++n) {
    const double phase = 2 * std::numbers::pi * kF0 * n / rate;
    const double x =
        n < tone
            ? 0.5 * (0.6 * std::sin(phase) + 0.3 * std::sin(2 * phase) + 0.1 * std::sin(3 * phase))
            : 0.0;
    for (int c = 0; c < channels; ++c) frames.push_back(static_cast<float>(x));
  }
  const sf_count_t written = sf_writef_float(f, frames.data(), 2 * tone);
  sf_close(f);
  return written == 2 * tone;
}

struct Format {
  const char* name;  // as the program names it
  const char* file;
  int format;
  int channels;
  int rate;
  int bits;  // of the converted copy
};

const Format kFormats[] = {
    {"FLAC", "tone.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 44100, 16},
    {"FLAC", "tone24.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 2, 48000, 24},
    {"MP3", "tone.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 1, 44100, 16},
    {"Ogg Vorbis", "tone.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 44100, 16},
    {"Ogg Opus", "tone.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 1, 48000, 16},
    {"AIFF", "tone.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1, 22050, 16},
    {"AIFF", "tone-float.aifc", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 1, 22050, 24},
    {"CAF", "tone.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_24, 1, 32000, 24},
    {"W64", "tone.w64", SF_FORMAT_W64 | SF_FORMAT_PCM_16, 2, 16000, 16},
    // WAVE files in codings the loader does not read itself.
    {"WAVE, IMA ADPCM", "ima.wav", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 1, 16000, 16},
    {"WAVE, Microsoft ADPCM", "ms.wav", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 2, 22050, 16},
    {"WAVE, ビッグエンディアンのRIFX", "rifx.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16 | SF_ENDIAN_BIG,
     1, 16000, 16},
};

TEST(AudioImport, EveryFormatConvertsIntoAWaveFileThatOpensWithTheRightAnalysis) {
  testing::TempDir dir;
  for (const Format& f : kFormats) {
    SCOPED_TRACE(f.file);
    const std::string source = dir.file(f.file);
    ASSERT_TRUE(write_tone(source, f.format, f.channels, f.rate)) << sf_strerror(nullptr);
    const import::AudioProbe probe = import::probe_audio(source.c_str());
    EXPECT_EQ(probe.kind, import::FileKind::convertible);
    EXPECT_EQ(probe.format_name, f.name);
    EXPECT_EQ(probe.output_bits, f.bits);
    const bool wave = std::string(f.name).starts_with("WAVE, ");
    EXPECT_EQ(import::conversion_question(probe),
              (wave ? "WAVEファイルの形式(" + std::string(f.name + 6) + ")には対応していません"
                    : "このファイルはWAVEではありません(" + std::string(f.name) + ")") +
                  "\n\nPCMのWAVEファイルに変換して開きますか？");

    const std::string target = import::default_wave_path(source);
    const import::ConversionResult r = import::convert_to_wave(source.c_str(), target.c_str());
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.bits, f.bits);
    EXPECT_EQ(r.format_name, f.name);
    EXPECT_EQ(import::probe_audio(target.c_str()).kind, import::FileKind::wave);

    testing::FakePorts fakes;
    auto d = fakes.started_document();
    ASSERT_TRUE(open_wave(*d, target.c_str()));
    EXPECT_EQ(d->recording.data_offset, 44);
    EXPECT_EQ(d->recording.wave_format.wFormatTag, 1);
    EXPECT_EQ(d->recording.wave_format.wBitsPerSample, f.bits);
    EXPECT_EQ(d->recording.wave_format.nChannels, f.channels);
    EXPECT_EQ(d->recording.wave_format.nSamplesPerSec, static_cast<uint32_t>(f.rate));
    EXPECT_EQ(d->recording.data_size, r.frames * f.channels * f.bits / 8);
    // Lossy codings may add a little padding at the ends, never lose the tone.
    EXPECT_GE(r.frames, f.rate * 12 / 10);
    EXPECT_LE(r.frames, f.rate * 12 / 10 + 4096);
    int voiced = 0;
    for (int m = 10; m <= 50; ++m) {
      const float f0 = d->content.analysis.f0_track[static_cast<size_t>(m)];
      if (f0 == 0) continue;
      ++voiced;
      EXPECT_NEAR(f0, kF0, kF0 * 0.01) << "frame " << m;
    }
    EXPECT_GE(voiced, 37);
    for (int m = 80; m < 110; ++m)
      EXPECT_EQ(d->content.analysis.f0_track[static_cast<size_t>(m)], 0.0f) << m;
  }
}

TEST(AudioImport, WaveFilesAndUnreadableFilesAreToldApartByContent) {
  testing::TempDir dir;
  const std::string wave =
      dir.write("take.flac", testing::wave_bytes({}, std::vector<uint8_t>(4000)));
  EXPECT_EQ(import::probe_audio(wave.c_str()).kind, import::FileKind::wave);
  // A RIFF file of another form is the WAVE loader's to refuse.
  EXPECT_EQ(import::probe_audio(dir.write("clip.avi", "RIFF\x04\0\0\0AVI ").c_str()).kind,
            import::FileKind::wave);
  // An MP4/AAC file: not readable here.
  const std::string m4a = dir.write("take.m4a", std::string("\0\0\0\x20"
                                                            "ftypM4A \0\0\0\0",
                                                            16) +
                                                    std::string(200, '\x11'));
  EXPECT_EQ(import::probe_audio(m4a.c_str()).kind, import::FileKind::unknown);
  const import::ConversionResult r =
      import::convert_to_wave(m4a.c_str(), dir.file("out.wav").c_str());
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message, import::kUnreadableAudio);
  EXPECT_FALSE(std::filesystem::exists(dir.file("out.wav")));
  // MP3 inside WAVE, which libsndfile does not decode: the loader names the coding.
  testing::LayoutSpec mp3_in_wave;
  mp3_in_wave.format_tag = 0x0055;
  const std::string mp3 = dir.write("mp3.wav", testing::build_layout(mp3_in_wave).bytes);
  EXPECT_EQ(import::probe_audio(mp3.c_str()).kind, import::FileKind::wave);
  // A file that cannot be opened goes to the loader, which says it is missing.
  EXPECT_EQ(import::probe_audio(dir.file("absent.ogg").c_str()).kind, import::FileKind::wave);
}

TEST(AudioImport, ConversionNeverOverwritesItsSourceOrAFileItCannotFinish) {
  testing::TempDir dir;
  const std::string source = dir.file("take.flac");
  ASSERT_TRUE(write_tone(source, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 16000));
  const std::string before = testing::read_file(source);
  const import::ConversionResult same = import::convert_to_wave(source.c_str(), source.c_str());
  EXPECT_FALSE(same.ok);
  EXPECT_EQ(same.message, "変換先が変換元と同じファイルです");
  EXPECT_EQ(testing::read_file(source), before);

  const import::ConversionResult nowhere =
      import::convert_to_wave(source.c_str(), dir.file("no/such/folder/take.wav").c_str());
  EXPECT_FALSE(nowhere.ok);
  EXPECT_EQ(nowhere.message.rfind("WAVEファイルを書き込めません", 0), 0u) << nowhere.message;
}

TEST(AudioImport, LosslessSourcesComeBackBitForBit) {
  testing::TempDir dir;
  const std::string source = dir.file("ramp.flac");
  SF_INFO info{};
  info.samplerate = 16000;
  info.channels = 2;
  info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(source.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr);
  std::vector<int16_t> samples;
  for (int i = 0; i < 20000; ++i) samples.push_back(static_cast<int16_t>(i * 7919));
  ASSERT_EQ(sf_writef_short(f, samples.data(), 10000), 10000);
  sf_close(f);
  const std::string target = dir.file("ramp.wav");
  ASSERT_TRUE(import::convert_to_wave(source.c_str(), target.c_str()).ok);
  EXPECT_EQ(testing::read_file(target),
            testing::wave_bytes(testing::WaveSpec().with_channels(2).with_sample_rate(16000),
                                testing::pcm16(samples)));
}

TEST(AudioImport, DefaultCopyLiesBesideTheSource) {
  EXPECT_EQ(import::default_wave_path("/music/take 1.flac"), "/music/take 1.wav");
  EXPECT_EQ(import::default_wave_path("take.tar.mp3"), "take.tar.wav");
  EXPECT_EQ(import::default_wave_path("/music.d/take"), "/music.d/take.wav");
  EXPECT_EQ(import::default_wave_path("/music/take.WAV"), "/music/take-pcm.wav");
}

}  // namespace
}  // namespace tavlenor
