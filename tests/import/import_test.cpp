// Recordings in other formats, written here with libsndfile, converted into PCM WAVE files that
// open with the right analysis.

#include "import/audio_import.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <span>

#include "channel_tones.h"
#include "core/analysis.h"
#include "core/wave.h"
#include "flac_writer.h"
#include "support/document_fixture.h"
#include "support/temp_dir.h"
#include "support/wave_builder.h"
#include "support/wave_layouts.h"

// libvorbisenc keeps part of its setup when libsndfile writes some of the multi-channel Vorbis
// files below (vorbis_encode_setup_init): the encoder's leak, in the writing of the test files.
extern "C" const char* __lsan_default_suppressions() { return "leak:libvorbisenc.so\n"; }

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

TEST(AudioImport, ChannelsComeInWaveOrderWithTheirSpeakersNamed) {
  // Vorbis and Opus keep the centre second and the low frequency last; WAVE keeps them third and
  // fourth. The copy of more than two channels names its speakers in an EXTENSIBLE header.
  struct Case {
    const char* name;
    int format;
    int channels;
    std::vector<int> speakers;  // libsndfile's channel map written with the source, if any
    std::vector<int> source;    // the source channel of each channel of the copy
    uint32_t mask;
  };
  const Case cases[] = {
      {"Vorbis 3.0", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 3, {}, {0, 2, 1}, 0x7},
      {"Vorbis 5.0", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 5, {}, {0, 2, 1, 3, 4}, 0x37},
      {"Vorbis 5.1", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 6, {}, {0, 2, 1, 5, 3, 4}, 0x3F},
      {"Vorbis 6.1", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 7, {}, {0, 2, 1, 6, 5, 3, 4}, 0x70F},
      {"Vorbis 7.1", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 8, {}, {0, 2, 1, 7, 5, 6, 3, 4}, 0x63F},
      {"Opus 5.1", SF_FORMAT_OGG | SF_FORMAT_OPUS, 6, {}, {0, 2, 1, 5, 3, 4}, 0x3F},
      {"FLAC 5.1", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 6, {}, {0, 1, 2, 3, 4, 5}, 0x3F},
      {"Vorbis, ten channels",
       SF_FORMAT_OGG | SF_FORMAT_VORBIS,
       10,
       {},
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
       0},
      {"CAF naming centre, left, right",
       SF_FORMAT_CAF | SF_FORMAT_PCM_16,
       3,
       {SF_CHANNEL_MAP_CENTER, SF_CHANNEL_MAP_LEFT, SF_CHANNEL_MAP_RIGHT},
       {1, 2, 0},
       0x7},
      {"Vorbis stereo", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, {}, {0, 1}, 0},
  };
  testing::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string source = dir.file("tones");
    ASSERT_TRUE(testing::write_channel_tones(source, c.format, c.channels, c.speakers))
        << sf_strerror(nullptr);
    const std::string target = dir.file("tones.wav");
    const import::ConversionResult r = import::convert_to_wave(source.c_str(), target.c_str());
    ASSERT_TRUE(r.ok) << r.message;
    const std::string bytes = testing::read_file(target);
    if (c.channels > 2) {
      EXPECT_EQ(bytes.substr(12, 8), std::string("fmt \x28\0\0\0", 8));
      EXPECT_EQ(static_cast<uint8_t>(bytes[20]) | static_cast<uint8_t>(bytes[21]) << 8, 0xFFFE);
      EXPECT_EQ(testing::le32_at(bytes, 40), c.mask);
      EXPECT_EQ(bytes.substr(60, 4), "data");
    } else {
      EXPECT_EQ(bytes.substr(36, 4), "data");  // the plain 44-byte header
    }
    const std::vector<double> found = testing::channel_frequencies(target, c.channels);
    for (int k = 0; k < c.channels; ++k) {
      EXPECT_NEAR(found[static_cast<size_t>(k)],
                  testing::Tones{}.of(c.source[static_cast<size_t>(k)]), 4)
          << "channel " << k;
    }
  }
}

TEST(AudioImport, ASurroundCopyIsAnalysedOnItsCentre) {
  // A 5.1 Vorbis file: the copy puts the centre third, and the analysis reads it.
  testing::TempDir dir;
  const std::string source = dir.file("surround.ogg");
  const testing::Tones tones{300, 100};
  ASSERT_TRUE(testing::write_channel_tones(source, SF_FORMAT_OGG | SF_FORMAT_VORBIS, 6, {}, tones));
  const std::string target = dir.file("surround.wav");
  ASSERT_TRUE(import::convert_to_wave(source.c_str(), target.c_str()).ok);
  testing::FakePorts fakes;
  auto d = fakes.started_document();
  ASSERT_TRUE(open_wave(*d, target.c_str()));
  EXPECT_EQ(d->recording.analysed_channel, 2);
  EXPECT_NEAR(d->content.analysis.f0_track[25], tones.of(1), tones.of(1) * 0.01);
}

TEST(AudioImport, FlacOfEveryWidthConvertsLosslessly) {
  // libsndfile reads 8-, 16- and 24-bit FLAC; libFLAC the widths between and beyond. Samples up to
  // 16 bits come back in a 16-bit copy, up to 24 in a 24-bit one, exactly; 32-bit samples are
  // rounded to 24.
  struct Case {
    int width;
    int copy_bits;
    bool exact;
  };
  testing::TempDir dir;
  for (const Case& c : {Case{8, 16, true}, Case{12, 16, true}, Case{16, 16, true},
                        Case{20, 24, true}, Case{24, 24, true}, Case{32, 24, false}}) {
    SCOPED_TRACE(c.width);
    const std::string source = dir.file("take.flac");
    // 0.6 s of the tone on both channels, then 0.4 s of silence.
    std::vector<int32_t> samples;
    for (int n = 0; n < 16000; ++n) {
      const double x = n < 9600 ? 0.45 * std::sin(2 * std::numbers::pi * 220.0 * n / 16000.0) : 0;
      const auto v = static_cast<int32_t>(std::lround(std::ldexp(x, c.width - 1)));
      samples.insert(samples.end(), {v, -v});
    }
    ASSERT_TRUE(testing::write_flac(source, 2, 16000, c.width, samples));
    const import::AudioProbe probe = import::probe_audio(source.c_str());
    EXPECT_EQ(probe.kind, import::FileKind::convertible);
    EXPECT_EQ(probe.format_name, "FLAC");
    EXPECT_EQ(probe.output_bits, c.copy_bits);
    const std::string target = dir.file("take.wav");
    const import::ConversionResult r = import::convert_to_wave(source.c_str(), target.c_str());
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.format_name, "FLAC");
    EXPECT_EQ(r.bits, c.copy_bits);
    EXPECT_EQ(r.frames, 16000);
    const std::string bytes = testing::read_file(target);
    ASSERT_EQ(bytes.size(), 44 + samples.size() * static_cast<size_t>(c.copy_bits / 8));
    const int width = c.copy_bits / 8;
    for (size_t i = 0; i < samples.size(); ++i) {
      int32_t v = 0;
      for (int b = width - 1; b >= 0; --b) {
        v = v << 8 | static_cast<uint8_t>(
                         bytes[44 + i * static_cast<size_t>(width) + static_cast<size_t>(b)]);
      }
      v = v << (32 - c.copy_bits) >> (32 - c.copy_bits);  // sign
      const double want = std::ldexp(static_cast<double>(samples[i]), c.copy_bits - c.width);
      if (c.exact) {
        ASSERT_EQ(v, static_cast<int32_t>(want)) << i;
      } else {
        ASSERT_LE(std::abs(v - want), 0.5) << i;
      }
    }
    testing::FakePorts fakes;
    auto d = fakes.started_document();
    ASSERT_TRUE(open_wave(*d, target.c_str()));
    EXPECT_NEAR(d->content.analysis.f0_track[30], 220.0f, 2.2f);
  }
}

TEST(AudioImport, ADamagedFlacStreamIsRefusedSayingWhatWentWrong) {
  testing::TempDir dir;
  std::vector<int32_t> samples;
  for (int n = 0; n < 16000; ++n) samples.push_back((n * 37) % 2048 - 1024);
  const std::string source = dir.file("damaged.flac");
  ASSERT_TRUE(testing::write_flac(source, 1, 16000, 12, samples));
  std::string bytes = testing::read_file(source);
  dir.write("whole.flac", bytes);
  const size_t cut_at = bytes.size() - 100;
  bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x5A);
  dir.write("damaged.flac", bytes);
  EXPECT_EQ(import::probe_audio(source.c_str()).kind, import::FileKind::convertible);
  const std::string target = dir.file("damaged.wav");
  const import::ConversionResult r = import::convert_to_wave(source.c_str(), target.c_str());
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message, "FLACファイルを復号できません(フレームのデータがCRCと合いません)");
  EXPECT_FALSE(std::filesystem::exists(target));
  // Cut short in its last frame.
  dir.write("damaged.flac", testing::read_file(dir.file("whole.flac")).substr(0, cut_at));
  EXPECT_EQ(import::convert_to_wave(source.c_str(), target.c_str()).message,
            "FLACファイルを復号できません(ストリームが途中で途切れているか壊れています)");
  EXPECT_FALSE(std::filesystem::exists(target));
}

TEST(AudioImport, DefaultCopyLiesBesideTheSource) {
  EXPECT_EQ(import::default_wave_path("/music/take 1.flac"), "/music/take 1.wav");
  EXPECT_EQ(import::default_wave_path("take.tar.mp3"), "take.tar.wav");
  EXPECT_EQ(import::default_wave_path("/music.d/take"), "/music.d/take.wav");
  EXPECT_EQ(import::default_wave_path("/music/take.WAV"), "/music/take-pcm.wav");
}

}  // namespace
}  // namespace tavlenor
