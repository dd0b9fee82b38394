// How often the commands that analyse a recording run the analysis: once each. A command that is
// going to analyse with other limits (typed, or chosen with --auto) opens the recording without
// the default analysis, which nothing of its output would use.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "platform/progress.h"
#include "support/temp_dir.h"

namespace tavlenor::testing {
namespace {

// Counts the analyses: every tracker run begins its progress once, and the automatic analysis
// begins its staged progress once over all its runs.
class CountingProgress final : public platform::ProgressReporter {
 public:
  void begin(std::string_view, std::string_view) override { ++begun; }
  void advance(double) override {}
  void end() override {}
  bool cancelled() const override { return false; }

  int begun = 0;
};

using Command = int (*)(cli::Args, platform::ProgressReporter&);

struct AnalysingCase {
  const char* name;
  Command run;
  std::vector<std::string> args;  // after the recording
};

class AnalysesTest : public ::testing::TestWithParam<AnalysingCase> {};

TEST_P(AnalysesTest, AnalysesTheRecordingOnce) {
  const TempDir dir;
  std::vector<std::string> args{TAVLENOR_DEMO_WAV};
  for (const std::string& arg : GetParam().args) {
    args.push_back(arg.starts_with("@") ? dir.file(arg.substr(1)) : arg);
  }
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  CountingProgress progress;
  ASSERT_EQ(GetParam().run(argv, progress), 0);
  EXPECT_EQ(progress.begun, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, AnalysesTest,
    ::testing::Values(
        AnalysingCase{"AnalyzeDefault", cli::run_analyze_reporting, {"--csv", "@a.csv"}},
        AnalysingCase{"AnalyzeLimits",
                      cli::run_analyze_reporting,
                      {"--min-f0", "150", "--max-f0", "600", "-o", "@a.tvl"}},
        AnalysingCase{
            "AnalyzeOneLimit", cli::run_analyze_reporting, {"--max-f0", "500", "-o", "@a.tvl"}},
        AnalysingCase{"AnalyzeDefaultLimitsTyped",
                      cli::run_analyze_reporting,
                      {"--min-f0", "100", "--max-f0", "800", "--csv", "@a.csv"}},
        AnalysingCase{"AnalyzeAuto", cli::run_analyze_reporting, {"--auto", "-o", "@a.tvl"}},
        AnalysingCase{"F0Limits", cli::run_f0_reporting, {"--min-f0", "150"}},
        AnalysingCase{"ConvertLyrics",
                      cli::run_pipeline_reporting,
                      {"--lyrics", TAVLENOR_DEMO_KANA, "-o", "@a.vsq"}}),
    [](const ::testing::TestParamInfo<AnalysingCase>& info) { return info.param.name; });

// The volume column of `csv` (frame,time,f0,volume rows).
std::vector<std::string> volume_column(const std::string& csv) {
  std::vector<std::string> volume;
  std::istringstream lines(csv);
  std::string line;
  while (std::getline(lines, line)) volume.push_back(line.substr(line.rfind(',') + 1));
  return volume;
}

// Without the default analysis to keep it from, the volume is derived afresh: it is the same curve
// the default opening gives (the volume follows the recording, not the F0 limits).
TEST(AnalyzeWithLimits, WritesTheVolumeOfTheDefaultOpening) {
  const TempDir dir;
  const std::string plain = dir.file("plain.csv");
  const std::string limited = dir.file("limited.csv");
  CountingProgress progress;
  const std::vector<const char*> plain_args{TAVLENOR_DEMO_WAV, "--csv", plain.c_str()};
  const std::vector<const char*> limited_args{
      TAVLENOR_DEMO_WAV, "--min-f0", "300", "--max-f0", "900", "--csv", limited.c_str()};
  ASSERT_EQ(cli::run_analyze_reporting(plain_args, progress), 0);
  ASSERT_EQ(cli::run_analyze_reporting(limited_args, progress), 0);
  const std::string plain_csv = dir.read("plain.csv");
  const std::string limited_csv = dir.read("limited.csv");
  EXPECT_TRUE(plain_csv != limited_csv);  // the F0 differs: the limits were used
  EXPECT_EQ(volume_column(limited_csv), volume_column(plain_csv));
}

}  // namespace
}  // namespace tavlenor::testing
