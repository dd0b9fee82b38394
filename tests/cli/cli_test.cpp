#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>

#include "support/temp_dir.h"
#include "support/wave_builder.h"

namespace tavlenor {
namespace {

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs tavlenor-cli with `args` (already quoted for the shell).
Result run_cli(const std::string& args, const testing::TempDir& dir) {
  const std::string err_path = dir.file("stderr.txt");
  const std::string command = std::string(TAVLENOR_CLI) + " " + args + " 2>" + err_path;
  Result r;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return r;
  std::array<char, 4096> chunk;
  size_t n;
  while ((n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0) r.out.append(chunk.data(), n);
  const int status = pclose(pipe);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.err = testing::read_file(err_path);
  return r;
}

TEST(CliInfo, PrintsTheLoadersFigures) {
  testing::TempDir dir;
  const std::string path =
      dir.write("ten.wav", testing::wave_bytes({}, std::vector<uint8_t>(882000, 0)));
  const Result r = run_cli("info '" + path + "'", dir);
  EXPECT_EQ(r.status, 0) << r.err;
  for (const char* line : {"duration: 10.000000\n", "max_zoom: 5\n", "block_bytes: 36\n",
                           "block_count: 24501\n", "sample_rate: 44100\n", "channels: 1\n",
                           "block_align: 2\n", "bits: 16\n", "data_size: 882000\n",
                           "data_offset: 44\n", "sample_count: 442518\n"}) {
    EXPECT_NE(r.out.find(line), std::string::npos) << line << " in\n" << r.out;
  }
}

TEST(CliInfo, RefusedFileGoesToStderrWithItsCaption) {
  testing::TempDir dir;
  const std::string path = dir.write("bad.wav", "RIFF....not a wave");
  const Result r = run_cli("info '" + path + "'", dir);
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "WAVE: WAVE(PCM)ファイルではありません\n");
}

TEST(CliInfo, BundledExampleLoads) {
  testing::TempDir dir;
  const Result r = run_cli(std::string("info '") + TAVLENOR_DEMO_WAV + "'", dir);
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
