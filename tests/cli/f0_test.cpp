/*
 * Runs `tavlenor-cli f0` as a separate process on synthesized recordings and checks its exit
 * status, its CSV on stdout and its messages on stderr. Each test writes its input into its own
 * temporary folder; where a run succeeds, the output is parsed into rows indexed by frame. Frames
 * lie 0.01 s apart, so 30 to 69 fall inside the tone and 90 to 99 in the silence after it. Refused
 * input ends with status 1 and bad arguments with status 2, both with nothing on stdout.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "run_cli.h"
#include "support/temp_dir.h"
#include "support/wave_builder.h"

namespace tavlenor {
namespace {

using testing::run_cli;

// A 16-bit mono WAVE file: silence, a tone of `hz` from 0.2 s to 0.8 s, silence, 1 s in all.
std::string tone_file(const testing::TempDir& dir, double hz, uint32_t rate = 16000) {
  std::vector<int16_t> samples(rate);
  for (uint32_t i = 0; i < rate; ++i) {
    const double t = double(i) / rate;
    // Skipped samples keep the 0 the vector gave them; at 16000 Hz the tone fills samples 3200 to
    // 12799.
    if (t < 0.2 || t >= 0.8) continue;
    const double phase = 2 * std::numbers::pi * hz * t;
    // The three sines add up to at most 6000 * 1.8 = 10800, which fits in int16_t, so the cast
    // cannot overflow.
    samples[i] = static_cast<int16_t>(std::lround(
        6000 * (std::sin(phase) + 0.5 * std::sin(2 * phase) + 0.3 * std::sin(3 * phase))));
  }
  return dir.write("tone.wav", testing::wave_bytes(testing::WaveSpec{}.with_sample_rate(rate),
                                                   testing::pcm16(samples)));
}

struct Row {
  int frame;
  double time, f0;
  int voicing;
  double rms, peak;
};

std::vector<Row> parse_csv(const std::string& text, std::string* header) {
  std::istringstream in(text);
  std::getline(in, *header);
  std::vector<Row> rows;
  std::string line;
  while (std::getline(in, line)) {
    // A malformed line fails the test but still adds a row, its unread fields left at zero, so row
    // indices keep matching lines.
    Row r{};
    EXPECT_EQ(std::sscanf(line.c_str(), "%d,%lf,%lf,%d,%lf,%lf", &r.frame, &r.time, &r.f0,
                          &r.voicing, &r.rms, &r.peak),
              6)
        << line;
    rows.push_back(r);
  }
  return rows;
}

TEST(CliF0, PrintsOneRowPerFrame) {
  testing::TempDir dir;
  const std::string path = tone_file(dir, 220);
  const testing::CliResult r = run_cli("f0 '" + path + "'", dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  std::string header;
  const std::vector<Row> rows = parse_csv(r.out, &header);
  EXPECT_EQ(header, "frame,time,f0,voicing,rms,peak");
  // The loader's signal: 1 s plus up to one block and 1500 zero samples; 440 samples of overlap.
  ASSERT_GE(rows.size(), 106u);
  ASSERT_LE(rows.size(), 107u);
  for (size_t f = 0; f < rows.size(); ++f) {
    EXPECT_EQ(rows[f].frame, static_cast<int>(f));
    EXPECT_NEAR(rows[f].time, f * 0.01, 1e-9);
  }
  // Pins the text that parsing would hide: the 11 characters after the header's newline, with the
  // time at two decimals and an unvoiced F0 as a plain 0.
  EXPECT_EQ(r.out.substr(r.out.find('\n') + 1, 11), "0,0.00,0,0,");
  // The asserted minimum of 106 rows keeps these indices, and those up to 99 below, in range.
  for (int f = 30; f < 70; ++f) {
    EXPECT_EQ(rows[f].voicing, 1) << f;
    EXPECT_NEAR(rows[f].f0, 220.0, 2.2) << f;
    EXPECT_GT(rows[f].peak, 0.9) << f;
    EXPECT_GT(rows[f].rms, 1000) << f;
  }
  for (int f = 90; f < 100; ++f) {
    EXPECT_EQ(rows[f].voicing, 0) << f;
    EXPECT_EQ(rows[f].f0, 0.0) << f;
  }
}

TEST(CliF0, LimitsChangeTheSearchRange) {
  testing::TempDir dir;
  const std::string path = tone_file(dir, 90);
  // 90 Hz lies below the default floor of 100 Hz; with a floor of 60 Hz it is found.
  const testing::CliResult low = run_cli("f0 '" + path + "' --min-f0 60 --max-f0 400", dir);
  ASSERT_EQ(low.status, 0) << low.err;
  std::string header;
  const std::vector<Row> rows = parse_csv(low.out, &header);
  for (int f = 30; f < 70; ++f) EXPECT_NEAR(rows[f].f0, 90.0, 0.9) << f;

  const testing::CliResult defaults = run_cli("f0 '" + path + "'", dir);
  ASSERT_EQ(defaults.status, 0);
  const std::vector<Row> default_rows = parse_csv(defaults.out, &header);
  // An unvoiced frame passes too, since its F0 of 0 is 90 away; a value within 5 Hz of the tone
  // fails.
  for (int f = 30; f < 70; ++f) EXPECT_GT(std::fabs(default_rows[f].f0 - 90.0), 5.0) << f;
}

TEST(CliF0, TrackerRefusalIsReportedWithItsCaption) {
  testing::TempDir dir;
  const std::string path = tone_file(dir, 220);
  const testing::CliResult r = run_cli("f0 '" + path + "' --min-f0 300 --max-f0 200", dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Get_F0: error: get_f0()\n");
}

TEST(CliF0, UnreadableFileIsReportedByTheLoader) {
  testing::TempDir dir;
  // Bytes 8 to 11, where a WAVE file has its form type, are `not ` here, and the loader's message
  // quotes them.
  const std::string path = dir.write("bad.wav", "RIFF....not a wave");
  const testing::CliResult r = run_cli("f0 '" + path + "'", dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "WAVE: このファイルはWAVEではありません(RIFF形式「not 」) " + path + "\n");
}

TEST(CliF0, BadArgumentsAreUsageErrors) {
  testing::TempDir dir;
  const std::string path = tone_file(dir, 220);
  const std::string file = "f0 '" + path + "'";
  // These cover a missing file, an option without its value, a value that is no number or has
  // trailing text, nan, an unknown option, a second file and a negative channel.
  for (const std::string& args :
       std::vector<std::string>{"f0", "f0 --min-f0 60", file + " --min-f0", file + " --min-f0 low",
                                file + " --max-f0 800Hz", file + " --max-f0 nan",
                                file + " --speed 2", file + " '" + path + "'", file + " --channel",
                                file + " --channel left", file + " --channel -1"}) {
    const testing::CliResult r = run_cli(args, dir);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_EQ(r.out, "") << args;
    EXPECT_EQ(r.err,
              "usage: tavlenor-cli f0 FILE.wav [--min-f0 HZ] [--max-f0 HZ | --auto] "
              "[--channel N|mix]\n")
        << args;
  }
}

}  // namespace
}  // namespace tavlenor
