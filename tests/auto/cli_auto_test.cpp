// --auto of tavlenor-cli f0 and analyze, run as a program on WAVE files made here.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "auto/sung_voice.h"
#include "cli/run_cli.h"
#include "io/project.h"
#include "pitch/records.h"
#include "support/document_fixture.h"
#include "support/temp_dir.h"
#include "support/wave_builder.h"

namespace tavlenor {
namespace {

using testing::run_cli;

struct Sung {
  testing::SungMelody melody;
  std::string path;
};

// A 16-bit mono WAVE file of a melody over low..high Hz.
Sung sung_file(const testing::TempDir& dir, const std::string& name, double low, double high,
               int32_t rate) {
  Sung s{testing::make_melody(low, high, 4, 11), ""};
  const std::vector<float> samples = testing::render_melody(s.melody, rate, testing::Room::dry, 3);
  std::vector<int16_t> pcm(samples.size());
  for (size_t i = 0; i < samples.size(); ++i)
    pcm[i] = static_cast<int16_t>(std::lround(samples[i]));
  s.path = dir.write(
      name, testing::wave_bytes(testing::WaveSpec{}.with_sample_rate(static_cast<uint32_t>(rate)),
                                testing::pcm16(pcm)));
  return s;
}

struct F0Row {
  int frame = 0;
  double time = 0;
  double f0 = 0;
  int voicing = 0;
};

std::vector<F0Row> f0_rows(const std::string& csv) {
  std::istringstream in(csv);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "frame,time,f0,voicing,rms,peak");
  std::vector<F0Row> rows;
  while (std::getline(in, line)) {
    F0Row r;
    EXPECT_EQ(std::sscanf(line.c_str(), "%d,%lf,%lf,%d", &r.frame, &r.time, &r.f0, &r.voicing), 4)
        << line;
    rows.push_back(r);
  }
  return rows;
}

// Frames at full level whose F0 is missing or more than 3 % off, of all such frames (rows of a
// file at `rate`).
double wrong_share(const testing::SungMelody& melody, const std::vector<F0Row>& rows,
                   int32_t rate) {
  const pitch::AnalysisConstants k = pitch::derive_constants(pitch::PitchParams{}, rate);
  int sung = 0;
  int wrong = 0;
  for (const F0Row& r : rows) {
    const testing::FrameTruth truth =
        testing::frame_truth(melody, r.frame, k.step, k.corr_len, rate);
    if (!truth.voiced) continue;
    ++sung;
    if (!(r.f0 > 0) || std::fabs(r.f0 / truth.f0 - 1) > 0.03) ++wrong;
  }
  EXPECT_GT(sung, 200);
  return sung > 0 ? static_cast<double>(wrong) / sung : 1;
}

TEST(CliAuto, F0ChoosesLimitsThatFitTheVoice) {
  testing::TempDir dir;
  struct Case {
    const char* name;
    double low, high;
    int32_t rate;
    const char* copy_note;  // what the stderr line says about a resampled copy
  };
  for (const Case& c : {Case{"bass", 85, 140, 22050, nullptr},
                        Case{"soprano", 300, 1000, 44100, "analysed at 16000 Hz"}}) {
    const Sung s = sung_file(dir, std::string(c.name) + ".wav", c.low, c.high, c.rate);
    const testing::CliResult plain = run_cli("f0 '" + s.path + "'", dir);
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.err, "");
    EXPECT_GT(wrong_share(s.melody, f0_rows(plain.out), c.rate), 0.05)
        << c.name << " with the defaults";

    const testing::CliResult r = run_cli("f0 '" + s.path + "' --auto", dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.rfind("tavlenor-cli: automatic F0 limits ", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.err.find("analysed at") != std::string::npos, c.copy_note != nullptr) << r.err;
    const std::vector<F0Row> rows = f0_rows(r.out);
    EXPECT_LT(wrong_share(s.melody, rows, c.rate), 0.01) << c.name;
    // The file's own frame grid: its step at its rate.
    const double interval = std::round(double{0.01f} * c.rate) / c.rate;
    for (size_t f = 0; f < rows.size(); f += 37) {
      EXPECT_EQ(rows[f].frame, static_cast<int>(f));
      EXPECT_NEAR(rows[f].time, f * interval, 0.006);
    }
  }
}

TEST(CliAuto, AnalyzeKeepsTheChosenLimitsInTheProject) {
  testing::TempDir dir;
  const Sung s = sung_file(dir, "bass.wav", 85, 140, 16000);
  const std::string project = dir.file("bass.tvl");
  const testing::CliResult r = run_cli("analyze '" + s.path + "' --auto -o '" + project + "'", dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  float floor = 0;
  float ceiling = 0;
  ASSERT_EQ(
      std::sscanf(r.err.c_str(), "tavlenor-cli: automatic F0 limits %f-%f Hz", &floor, &ceiling), 2)
      << r.err;
  EXPECT_LT(floor, 85 / 1.15);
  EXPECT_GT(ceiling, 140);

  testing::FakePorts ports;
  auto d = ports.started_document();
  ASSERT_TRUE(load_project(*d, project.c_str())) << ::testing::PrintToString(ports.dialogs.texts());
  EXPECT_EQ(d->content.analysis.f0_floor, floor);
  EXPECT_EQ(d->content.analysis.f0_ceiling, ceiling);
  EXPECT_EQ(d->content.analysis.frame_count,
            static_cast<int32_t>(d->content.analysis.f0_track.size()));

  // The CSV of the same analysis carries the same F0, and the voice comes out right.
  const testing::CliResult csv = run_cli("analyze '" + s.path + "' --auto", dir);
  ASSERT_EQ(csv.status, 0) << csv.err;
  EXPECT_EQ(csv.err, r.err);
  std::istringstream in(csv.out);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "frame,time,f0,volume");
  std::vector<F0Row> rows;
  for (size_t m = 0; std::getline(in, line); ++m) {
    F0Row row;
    ASSERT_EQ(std::sscanf(line.c_str(), "%d,%lf,%lf", &row.frame, &row.time, &row.f0), 3);
    ASSERT_LT(m, d->content.analysis.f0_track.size());
    EXPECT_NEAR(row.f0, d->content.analysis.f0_track[m], 0.0005) << m;
    rows.push_back(row);
  }
  EXPECT_EQ(rows.size(), d->content.analysis.f0_track.size());
  EXPECT_LT(wrong_share(s.melody, rows, 16000), 0.01);
}

TEST(CliAuto, SilenceStaysUnvoiced) {
  testing::TempDir dir;
  const std::string path =
      dir.write("silence.wav", testing::wave_bytes(testing::WaveSpec{}.with_sample_rate(44100),
                                                   testing::pcm16(std::vector<int16_t>(44100, 0))));
  const testing::CliResult r = run_cli("f0 '" + path + "' --auto", dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "tavlenor-cli: no voiced frames found; F0 limits 100-800 Hz kept\n");
  const std::vector<F0Row> rows = f0_rows(r.out);
  EXPECT_GT(rows.size(), 90u);
  for (const F0Row& row : rows) {
    EXPECT_EQ(row.f0, 0) << row.frame;
    EXPECT_EQ(row.voicing, 0) << row.frame;
  }
  // Adopting an analysis that found no voice is refused, as the window's 自动 refuses it: nothing
  // is written, neither by analyze nor by the whole conversion.
  const testing::CliResult analyzed =
      run_cli("analyze '" + path + "' --auto -o '" + dir.file("out.tvl") + "'", dir);
  EXPECT_EQ(analyzed.status, 1);
  EXPECT_EQ(
      analyzed.err,
      "tavlenor-cli: no voiced frames found; F0 limits 100-800 Hz kept; nothing was written\n");
  EXPECT_FALSE(std::filesystem::exists(dir.file("out.tvl")));
  const std::string kana = dir.write("kana.txt", "かえる");
  const testing::CliResult converted = run_cli(
      "convert '" + path + "' --lyrics '" + kana + "' -o '" + dir.file("out.vsq") + "'", dir);
  EXPECT_EQ(converted.status, 1);
  EXPECT_EQ(converted.out, "");
  EXPECT_FALSE(std::filesystem::exists(dir.file("out.vsq")));
}

TEST(CliAuto, WithoutAutoNothingChanges) {
  // The default path is the tracker with the default limits, as before: the same output as with
  // those limits typed, and no line on stderr.
  testing::TempDir dir;
  const Sung s = sung_file(dir, "alto.wav", 200, 600, 44100);
  for (const std::string& command : {std::string("f0"), std::string("analyze")}) {
    const testing::CliResult plain = run_cli(command + " '" + s.path + "'", dir);
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.err, "");
    const testing::CliResult typed =
        run_cli(command + " '" + s.path + "' --min-f0 100 --max-f0 800", dir);
    EXPECT_EQ(typed.out, plain.out) << command;
    const testing::CliResult automatic = run_cli(command + " '" + s.path + "' --auto", dir);
    ASSERT_EQ(automatic.status, 0);
    EXPECT_NE(automatic.out, plain.out) << command;
  }
}

TEST(CliAuto, AutoWithGivenLimitsIsRefused) {
  testing::TempDir dir;
  const Sung s = sung_file(dir, "bass.wav", 85, 140, 16000);
  const std::string project = dir.file("out.tvl");
  for (const std::string& args :
       {"f0 '" + s.path + "' --auto --min-f0 60", "f0 '" + s.path + "' --max-f0 300 --auto",
        "analyze '" + s.path + "' --auto --min-f0 60 -o '" + project + "'",
        "analyze '" + s.path + "' --max-f0 300 --auto -o '" + project + "'"}) {
    const testing::CliResult r = run_cli(args, dir);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_EQ(r.out, "") << args;
    EXPECT_EQ(r.err.rfind("usage: tavlenor-cli ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("--auto"), std::string::npos) << r.err;
  }
  EXPECT_FALSE(std::filesystem::exists(project));
}

}  // namespace
}  // namespace tavlenor
