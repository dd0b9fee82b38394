// convert FILE.wav --lyrics LYRICS.txt -o OUT: from the bundled example recording to a sequence in
// one command, and every refusal on the way leaving no file behind.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "io/export_fixture.h"
#include "run_cli.h"
#include "support/temp_dir.h"

namespace tavlenor {
namespace {

using testing::CliResult;
using testing::run_cli;
using testing::TempDir;

std::string quoted(const std::string& path) { return "'" + path + "'"; }

// The example's melody (keys of 261.63, 293.66, 329.63, 349.23, ... Hz) and its lyrics
// かえるのうたが in Shift-JIS, as the example generator writes them.
const std::vector<int> kDemoKeys = {60, 62, 64, 65, 64, 62, 60};
const std::vector<std::string> kDemoLyrics = {"\x82\xA9", "\x82\xA6", "\x82\xE9", "\x82\xCC",
                                              "\x82\xA4", "\x82\xBD", "\x82\xAA"};

// The lyrics of a VSQ metadata text's lyric blocks, in order.
std::vector<std::string> vsq_lyrics(const std::string& text) {
  std::vector<std::string> lyrics;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with("L0=\"")) continue;
    lyrics.push_back(line.substr(4, line.find('"', 4) - 4));
  }
  return lyrics;
}

std::string convert_args(const std::string& wave, const std::string& lyrics,
                         const std::string& out) {
  return "convert " + quoted(wave) + " --lyrics " + quoted(lyrics) + " -o " + quoted(out);
}

TEST(ConvertPipeline, TheExampleBecomesASequenceOfItsMelodyAndLyrics) {
  TempDir dir;
  const std::string vsq = dir.file("demo.vsq");
  const std::string project = dir.file("demo.tvl");
  const CliResult r = run_cli(
      convert_args(TAVLENOR_DEMO_WAV, TAVLENOR_DEMO_KANA, vsq) + " -p " + quoted(project), dir);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string text = testing::vsq_text(testing::read_file(vsq));
  std::vector<int> keys;
  for (const testing::SequenceNote& note : testing::vsq_notes(text)) keys.push_back(note.key);
  EXPECT_EQ(keys, kDemoKeys);
  EXPECT_EQ(vsq_lyrics(text), kDemoLyrics);

  // The project saved beside it holds the same syllables, and exports the same sequence.
  const std::string again = dir.file("again.vsq");
  ASSERT_EQ(run_cli("export-vsq " + quoted(project) + " " + quoted(again), dir).status, 0);
  EXPECT_EQ(testing::read_file(again), testing::read_file(vsq));

  const std::string smf = dir.file("demo.MID");
  ASSERT_EQ(run_cli(convert_args(TAVLENOR_DEMO_WAV, TAVLENOR_DEMO_KANA, smf), dir).status, 0);
  keys.clear();
  for (const testing::SequenceNote& note :
       testing::smf_notes(testing::smf_events(testing::read_file(smf)))) {
    keys.push_back(note.key);
  }
  EXPECT_EQ(keys, kDemoKeys);
}

TEST(ConvertPipeline, ARefusedStepWritesNothing) {
  TempDir dir;
  const std::string unknown_mora = dir.write("unknown.txt", "\xE3\x81\x8B\xE2\x98\x86");  // か☆
  const std::string not_wave = dir.write("noise.wav", "not a recording");
  const struct {
    const char* what;
    std::string wave;
    std::string lyrics;
    std::string out;
    int status;
    std::string message;
  } cases[] = {
      {"unknown mora", TAVLENOR_DEMO_WAV, unknown_mora, "out.vsq", 1,
       "character 2: '\xE2\x98\x86'"},
      {"unreadable lyrics", TAVLENOR_DEMO_WAV, dir.file("missing.txt"), "out.vsq", 1,
       "cannot read"},
      {"not a recording", not_wave, TAVLENOR_DEMO_KANA, "out.mid", 1, "WAVE"},
      {"output of no known kind", TAVLENOR_DEMO_WAV, TAVLENOR_DEMO_KANA, "out.wav", 2,
       "usage: tavlenor-cli convert FILE.wav --lyrics"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string out = dir.file(c.out);
    const std::string project = dir.file("out.tvl");
    const CliResult r =
        run_cli(convert_args(c.wave, c.lyrics, out) + " -p " + quoted(project), dir);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_FALSE(std::filesystem::exists(project));
  }
  // Without --lyrics the pipeline is not complete.
  const CliResult r =
      run_cli("convert " + quoted(TAVLENOR_DEMO_WAV) + " -o " + quoted(dir.file("out.vsq")), dir);
  EXPECT_EQ(r.status, 2);
}

}  // namespace
}  // namespace tavlenor
