// Files written by other programs (ffmpeg, flac, sox, which tools/setup installs): converted with
// their channels in WAVE order and their samples intact, opened with the voice's channel, or
// refused naming what they are.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "channel_tones.h"
#include "core/analysis.h"
#include "core/wave.h"
#include "import/audio_import.h"
#include "support/document_fixture.h"
#include "support/result_texts.h"
#include "support/takes.h"
#include "support/temp_dir.h"

namespace tavlenor {
namespace {

// Runs a shell command, its output thrown away; true when it succeeded.
bool run(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

bool have(const char* tool) { return run(std::string("command -v ") + tool); }

#define REQUIRE_TOOL(tool) \
  if (!have(tool)) GTEST_SKIP() << tool " is not installed (tools/setup installs it)"

std::string quoted(const std::string& path) { return "'" + path + "'"; }

TEST(ToolFiles, FfmpegSurroundCopiesComeBackInWaveOrder) {
  REQUIRE_TOOL("ffmpeg");
  // A 5.1 WAVE file (front left, right, centre, low frequency, back left, right), each channel a
  // tone of its own, encoded by ffmpeg, which puts Vorbis and Opus into their own order.
  testing::TempDir dir;
  const std::string original = dir.file("surround.wav");
  const int speakers[] = {SF_CHANNEL_MAP_LEFT, SF_CHANNEL_MAP_RIGHT,     SF_CHANNEL_MAP_CENTER,
                          SF_CHANNEL_MAP_LFE,  SF_CHANNEL_MAP_REAR_LEFT, SF_CHANNEL_MAP_REAR_RIGHT};
  ASSERT_TRUE(
      testing::write_channel_tones(original, SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 6, speakers));
  for (const char* encoded : {"surround.ogg", "surround.opus", "surround.flac"}) {
    SCOPED_TRACE(encoded);
    const std::string source = dir.file(encoded);
    const std::string codec = std::string(encoded).ends_with(".ogg")    ? "-c:a libvorbis"
                              : std::string(encoded).ends_with(".opus") ? "-c:a libopus"
                                                                        : "";
    ASSERT_TRUE(run("ffmpeg -y -i " + quoted(original) + " " + codec + " " + quoted(source)));
    const std::string target = dir.file("copy.wav");
    const import::ConversionResult r = import::convert_to_wave(source.c_str(), target.c_str());
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(testing::le32_at(testing::read_file(target), 40), 0x3Fu);
    const std::vector<double> found = testing::channel_frequencies(target, 6);
    for (int k = 0; k < 6; ++k) {
      EXPECT_NEAR(found[static_cast<size_t>(k)], testing::Tones{}.of(k), 4) << "channel " << k;
    }
  }
}

// A WAVE file of 12- or 20-bit samples in 16- or 24-bit slots (EXTENSIBLE, valid bits named), as
// flac takes them in.
std::string narrow_wave(int valid_bits, const std::vector<int32_t>& samples) {
  const int container = valid_bits <= 16 ? 16 : 24;
  std::string fmt;
  const auto put = [](std::string& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
  };
  put(fmt, 0xFFFE, 2);
  put(fmt, 1, 2);
  put(fmt, 16000, 4);
  put(fmt, 16000u * container / 8, 4);
  put(fmt, container / 8, 2);
  put(fmt, container, 2);
  put(fmt, 22, 2);
  put(fmt, valid_bits, 2);
  put(fmt, 0x4, 4);
  fmt += std::string("\x01\x00\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 16);
  std::string data;
  for (const int32_t v : samples) {
    put(data, static_cast<uint32_t>(v) << (container - valid_bits), container / 8);
  }
  std::string body = "WAVEfmt ";
  put(body, fmt.size(), 4);
  body += fmt + "data";
  put(body, data.size(), 4);
  body += data;
  std::string file = "RIFF";
  put(file, body.size(), 4);
  return file + body;
}

TEST(ToolFiles, FlacOfTwelveAndTwentyBitsConvertsBitForBit) {
  REQUIRE_TOOL("flac");
  testing::TempDir dir;
  for (const int width : {12, 20}) {
    SCOPED_TRACE(width);
    std::vector<int32_t> samples;
    const int32_t top = (1 << (width - 1)) - 1;
    for (int n = 0; n < 16000; ++n) {
      const double x = n < 9600 ? 0.45 * std::sin(2 * std::numbers::pi * 220.0 * n / 16000.0) : 0;
      samples.push_back(static_cast<int32_t>(std::lround(x * top)));
    }
    samples[100] = top;  // both ends of the range
    samples[101] = -top - 1;
    const std::string original = dir.write("narrow.wav", narrow_wave(width, samples));
    const std::string source = dir.file("narrow.flac");
    ASSERT_TRUE(run("flac -s -f -o " + quoted(source) + " " + quoted(original)));
    const std::string target = dir.file("copy.wav");
    const import::ConversionResult r = import::convert_to_wave(source.c_str(), target.c_str());
    ASSERT_TRUE(r.ok) << r.message;
    const int bits = width <= 16 ? 16 : 24;
    EXPECT_EQ(r.bits, bits);
    // The copy's samples are the original's slots, byte for byte.
    EXPECT_EQ(testing::read_file(target).substr(44), testing::read_file(original).substr(68));
    testing::FakePorts fakes;
    auto d = fakes.started_document();
    ASSERT_TRUE(open_wave(*d, target.c_str()));
    EXPECT_NEAR(d->content.analysis.f0_track[30], 220.0f, 2.2f);
  }
}

TEST(ToolFiles, SoxEightBitDitherOnTheEmptyChannelGivesWayToTheVoice) {
  REQUIRE_TOOL("sox");
  // sox dithers when it reduces the width: the empty right channel becomes noise of +-1 step.
  using testing::Part;
  testing::TempDir dir;
  const std::string original =
      dir.write("take.wav", testing::take_wave({Part::voice, Part::silence}));
  const std::string reduced = dir.file("take8.wav");
  ASSERT_TRUE(run("sox " + quoted(original) + " -b 8 " + quoted(reduced)));
  testing::FakePorts fakes;
  auto d = fakes.started_document();
  ASSERT_TRUE(open_wave(*d, reduced.c_str()));
  EXPECT_EQ(d->recording.analysed_channel, 0);
  EXPECT_EQ(d->recording.replaced_silent_channel, 1);
  EXPECT_NEAR(d->content.analysis.f0_track[40], 220.0f, 2.2f);
}

TEST(ToolFiles, FilesThatAreNoPcmWaveAreNamedForWhatTheyAre) {
  REQUIRE_TOOL("ffmpeg");
  REQUIRE_TOOL("sox");
  using testing::Part;
  testing::TempDir dir;
  const std::string take = dir.write("take.wav", testing::take_wave({Part::voice}));
  struct Case {
    const char* name;
    std::string command;  // writes OUT
    const char* message;  // the loader's refusal, or null when it is offered for conversion
  };
  const Case cases[] = {
      {"peak.wav", "ffmpeg -y -i " + quoted(take) + " -write_peak only OUT",
       "このWAVEファイルにはピーク値(levlチャンク)しかなく、音声データがありません"},
      {"clip.avi",
       "ffmpeg -y -f lavfi -i color=c=black:s=32x32:d=1 -i " + quoted(take) +
           " -shortest -c:v mjpeg -c:a pcm_s16le OUT",
       "このファイルはWAVEではありません(AVI動画)"},
      {"rifx.wav", "sox " + quoted(take) + " -B OUT", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = dir.file(c.name);
    std::string command = c.command;
    command.replace(command.find("OUT"), 3, quoted(out));
    ASSERT_TRUE(run(command));
    const import::AudioProbe probe = import::probe_audio(out.c_str());
    if (c.message == nullptr) {
      EXPECT_EQ(probe.kind, import::FileKind::convertible);
      EXPECT_EQ(probe.format_name, "WAVE, ビッグエンディアンのRIFX");
      EXPECT_TRUE(import::convert_to_wave(out.c_str(), dir.file("copy.wav").c_str()).ok);
      continue;
    }
    EXPECT_EQ(probe.kind, import::FileKind::wave);
    testing::FakePorts fakes;
    auto d = fakes.started_document();
    const Result opened = open_wave(*d, out.c_str());
    EXPECT_FALSE(opened);
    EXPECT_EQ(testing::texts(opened), std::vector<std::string>{c.message + ("\n" + out)});
  }
}

}  // namespace
}  // namespace tavlenor
