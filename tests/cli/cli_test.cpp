#include <gtest/gtest.h>

#include <string>

#include "run_cli.h"
#include "support/temp_dir.h"
#include "support/wave_builder.h"

namespace tavlenor {
namespace {

using testing::run_cli;

TEST(CliInfo, PrintsTheLoadersFigures) {
  testing::TempDir dir;
  const std::string path =
      dir.write("ten.wav", testing::wave_bytes({}, std::vector<uint8_t>(882000, 0)));
  const testing::CliResult r = run_cli("info '" + path + "'", dir);
  EXPECT_EQ(r.status, 0) << r.err;
  for (const char* line :
       {"duration: 10.000000\n", "max_zoom: 5\n", "block_bytes: 36\n", "block_count: 24501\n",
        "sample_rate: 44100\n", "channels: 1\n", "block_align: 2\n", "bits: 16\n",
        "data_size: 882000\n", "data_offset: 44\n", "sample_count: 442518\n"}) {
    EXPECT_NE(r.out.find(line), std::string::npos) << line << " in\n" << r.out;
  }
}

TEST(CliInfo, RefusedFileGoesToStderrWithItsCaption) {
  testing::TempDir dir;
  const std::string path = dir.write("bad.wav", "RIFF....not a wave");
  const testing::CliResult r = run_cli("info '" + path + "'", dir);
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "WAVE: このファイルはWAVEではありません(RIFF形式「not 」) " + path + "\n");
}

TEST(CliInfo, BundledExampleLoads) {
  testing::TempDir dir;
  const testing::CliResult r = run_cli(std::string("info '") + TAVLENOR_DEMO_WAV + "'", dir);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("sample_rate: 22050\n"), std::string::npos);
}

TEST(Cli, UnknownCommandAndMissingArgumentsAreUsageErrors) {
  testing::TempDir dir;
  EXPECT_EQ(run_cli("frobnicate", dir).status, 2);
  EXPECT_EQ(run_cli("info", dir).status, 2);
  EXPECT_EQ(run_cli("", dir).status, 2);
  EXPECT_EQ(run_cli("--help", dir).status, 0);
}

}  // namespace
}  // namespace tavlenor
