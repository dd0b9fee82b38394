// What stands where a command expects a file: a pipe nobody writes to, a folder or a device such
// as /dev/zero is refused with a message, never waited on or read without end; a text input
// longer than 1 MiB is refused before anything is written.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "run_cli.h"
#include "support/temp_dir.h"
#include "tone_wave.h"

namespace tavlenor {
namespace {

using testing::CliResult;
using testing::in_quotes;
using testing::run_cli;
using testing::tone_wave;

// One second of a 220 Hz tone at 16 kHz.

class OddInputs : public ::testing::Test {
 protected:
  void SetUp() override {
    wave = dir.write("voice.wav", tone_wave());
    project = dir.file("p.tvl");
    ASSERT_EQ(run_cli("analyze " + in_quotes(wave) + " -o " + in_quotes(project), dir).status, 0);
    // A project whose recording has been replaced by a pipe.
    dir.write("moved.wav", tone_wave());
    piped_project = dir.file("piped.tvl");
    ASSERT_EQ(
        run_cli("analyze " + in_quotes(dir.file("moved.wav")) + " -o " + in_quotes(piped_project),
                dir)
            .status,
        0);
    std::filesystem::remove(dir.file("moved.wav"));
    ASSERT_EQ(mkfifo(dir.file("moved.wav").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
    std::filesystem::create_directory(dir.path() / "folder");
    dir.write("long.txt", std::string((1 << 20) + 1, 'a'));
    dir.write("kana.txt", "あ");
  }
  // Runs the command with a time limit: a wait on the pipe shows as status 124.
  CliResult run(const std::string& args) { return run_cli(args, dir, "timeout 30 "); }

  testing::TempDir dir;
  std::string wave;
  std::string project;
  std::string piped_project;
};

TEST_F(OddInputs, AreRefusedWithAMessageAndWriteNothing) {
  const std::string pipe = in_quotes(dir.file("pipe"));
  const std::string folder = in_quotes(dir.file("folder"));
  const std::string p = in_quotes(project);
  const std::string out = dir.file("out");
  const std::string o = in_quotes(out);
  const std::string not_a_recording = "WAVE打开: 通常のファイルではないため開けません";
  const std::string not_a_project = "ファイル読込: 通常のファイルではないため読み込めません";
  const std::string too_long = "is longer than 1 MiB, which is no lyrics file; nothing was changed";
  // A folder opened as a file: Linux refuses it with EISDIR, Windows with EACCES.
  const std::string folder_project = "ファイル読込: ファイルが読み込めません:" +
                                     std::to_string(testing::cli_is_windows_build() ? 13 : 21);
  struct Case {
    std::string args;
    std::string message;  // a part of stderr
    bool linux_only;      // a named pipe or a device: files Windows has no such thing as
  };
  const std::vector<Case> cases = {
      {"info " + pipe, not_a_recording, true},
      {"info " + folder, not_a_recording, false},
      {"info /dev/zero", not_a_recording, true},
      {"f0 " + pipe, not_a_recording, true},
      {"analyze " + pipe + " -o " + o, not_a_recording, true},
      {"convert " + pipe + " " + o, not_a_recording, true},
      {"convert " + pipe + " --lyrics " + in_quotes(dir.file("kana.txt")) + " -o " + o + ".vsq",
       not_a_recording, true},
      {"list " + pipe, not_a_project, true},
      {"list /dev/zero", not_a_project, true},
      {"list " + folder, folder_project, false},
      {"export-vsq " + pipe + " " + o, not_a_project, true},
      {"segment " + pipe + " -o " + o, not_a_project, true},
      {"list " + in_quotes(piped_project), not_a_recording, true},
      {"export-smf " + in_quotes(piped_project) + " " + o, not_a_recording, true},
      {"lyrics " + p + " /dev/zero -o " + o, too_long, true},
      {"syllables " + p + " /dev/zero -o " + o, too_long, true},
      {"lyrics " + p + " " + in_quotes(dir.file("long.txt")) + " -o " + o, too_long, false},
      {"convert " + in_quotes(wave) + " --lyrics /dev/zero -o " + o + ".vsq", too_long, true},
      {"lyrics " + p + " " + folder + " -o " + o, "cannot read", false},
  };
  for (const Case& c : cases) {
    if (c.linux_only && testing::cli_is_windows_build()) continue;
    const CliResult r = run(c.args);
    EXPECT_EQ(r.status, 1) << c.args << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
    EXPECT_FALSE(std::filesystem::exists(out)) << c.args;
    EXPECT_FALSE(std::filesystem::exists(out + ".vsq")) << c.args;
  }
}

// A pipe with a writer is a text input like any other: the lyrics come through it.
TEST_F(OddInputs, LyricsMayComeThroughAPipe) {
  if (testing::cli_is_windows_build()) GTEST_SKIP() << "Windows has no /dev/stdin to name";
  ASSERT_EQ(run("segment " + in_quotes(project) + " -o " + in_quotes(project)).status, 0);
  const CliResult r =
      run_cli("lyrics " + in_quotes(project) + " /dev/stdin -o " + in_quotes(project), dir,
              "printf あい | ");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(run("list " + in_quotes(project)).out.find(" あ\n"), std::string::npos);
}

}  // namespace
}  // namespace tavlenor
