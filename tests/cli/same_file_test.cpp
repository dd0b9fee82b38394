// No command writes over what it reads: an output that is the same file as one of its inputs (by
// the file itself: a hard link, a symbolic link, another spelling) or as another output is
// refused before anything is written, with a message naming both. A project command may still
// write its project back to itself.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "io/project_bytes.h"
#include "run_cli.h"
#include "support/temp_dir.h"
#include "tone_wave.h"

namespace tavlenor {
namespace {

using testing::CliResult;
using testing::in_quotes;
using testing::read_file;
using testing::run_cli;
using testing::tone_wave;

class SameFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.write("voice.wav", tone_wave());
    ASSERT_EQ(run("analyze voice.wav -o p.tvl").status, 0);
    dir.write("kana.txt", "あい");
    dir.write("words.mid", "あい");
    dir.write("times.txt", "0.1 0.3 あ\n");
    ASSERT_EQ(::link(dir.file("voice.wav").c_str(), dir.file("hard.wav").c_str()), 0);
    ASSERT_EQ(::symlink("voice.wav", dir.file("soft.wav").c_str()), 0);
    // The recording as the program names it in the project: its absolute path, as Linux spells
    // it or as Windows does (Z:\tmp\... under wine).
    recording = testing::wave_path_of(read_file(dir.file("p.tvl")));
    if (!testing::cli_is_windows_build()) {
      ASSERT_EQ(recording, dir.file("voice.wav"));
    }
  }
  // In the test's folder, so that the paths read as a user types them.
  CliResult run(const std::string& args) {
    return run_cli(args, dir, "cd " + in_quotes(dir.path().string()) + " && ");
  }
  std::map<std::string, std::string> contents() const {
    std::map<std::string, std::string> all;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
      if (e.path().filename() != "stderr.txt") all[e.path().filename()] = read_file(e.path());
    }
    return all;
  }

  testing::TempDir dir;
  std::string recording;
};

TEST_F(SameFile, AnOutputThatIsAnInputIsRefusedAndNothingIsWritten) {
  struct Case {
    std::string args;
    std::string message;
  };
  std::vector<Case> cases = {
      {"analyze voice.wav -o voice.wav",
       "voice.wav (the project to write) is the same file as voice.wav (the recording)"},
      {"analyze voice.wav --csv hard.wav",
       "hard.wav (the CSV file to write) is the same file as voice.wav (the recording)"},
      {"analyze voice.wav -o ./soft.wav",
       "./soft.wav (the project to write) is the same file as voice.wav (the recording)"},
      {"analyze voice.wav -o out.tvl --csv out.tvl",
       "out.tvl (the CSV file to write) is the same file as out.tvl (the project to write)"},
      {"export-vsq p.tvl p.tvl",
       "p.tvl (the sequence to write) is the same file as p.tvl (the project)"},
      {"export-smf p.tvl hard.wav", "hard.wav (the sequence to write) is the same file as " +
                                        recording + " (the project's recording)"},
      {"syllables p.tvl times.txt -o times.txt",
       "times.txt (the project to write) is the same file as times.txt (the lyrics file)"},
      {"syllables p.tvl times.txt -o voice.wav",
       "voice.wav (the project to write) is the same file as " + recording +
           " (the project's recording)"},
      {"lyrics p.tvl kana.txt -o kana.txt",
       "kana.txt (the project to write) is the same file as kana.txt (the lyrics file)"},
      {"segment p.tvl -o soft.wav", "soft.wav (the project to write) is the same file as " +
                                        recording + " (the project's recording)"},
  };
  if (!testing::cli_reads_wave_only()) {
    cases.push_back({"convert voice.wav hard.wav",
                     "hard.wav (the WAVE copy to write) is the same "
                     "file as voice.wav (the recording to convert)"});
    cases.push_back({"convert voice.wav --lyrics words.mid -o words.mid",
                     "words.mid (the sequence to write) is the same file as words.mid (the "
                     "lyrics file)"});
    cases.push_back({"convert voice.wav --lyrics kana.txt -o out.vsq -p voice.wav",
                     "voice.wav (the project to write) is the same file as voice.wav (the "
                     "recording)"});
  }
  const std::map<std::string, std::string> before = contents();
  for (const Case& c : cases) {
    const CliResult r = run(c.args);
    EXPECT_EQ(r.status, 1) << c.args << "\n" << r.err;
    EXPECT_EQ(r.err, "tavlenor-cli: " + c.message + "; nothing was written\n") << c.args;
    EXPECT_EQ(contents(), before) << c.args;
  }
}

TEST_F(SameFile, AProjectCommandMayRewriteItsOwnProject) {
  for (const char* args : {"syllables p.tvl times.txt -o p.tvl", "segment p.tvl -o p.tvl",
                           "lyrics p.tvl kana.txt -o p.tvl"}) {
    const std::string before = read_file(dir.file("p.tvl"));
    const CliResult r = run(args);
    EXPECT_EQ(r.status, 0) << args << "\n" << r.err;
    EXPECT_NE(read_file(dir.file("p.tvl")), before) << args << "\n" << r.err;
  }
}

}  // namespace
}  // namespace tavlenor
