// tavlenor-cli export-vsq and export-smf, run as a program on project files.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "io/export_fixture.h"
#include "io/project_bytes.h"
#include "run_cli.h"
#include "support/document_fixture.h"
#include "support/temp_dir.h"
#include "support/wave_builder.h"

namespace tavlenor {
namespace {

using testing::ProjectImage;
using testing::run_cli;
using testing::TempDir;

std::string shell_quoted(const std::string& path) { return "'" + path + "'"; }

class CliExport : public ::testing::Test {
 protected:
  // One second of silence at 8000 Hz and a project of it (its 116 frames) with か over frames
  // 10..50 at 220 Hz.
  void SetUp() override {
    wave = dir.write("voice.wav", testing::wave_bytes(testing::WaveSpec{}.with_sample_rate(8000),
                                                      std::vector<uint8_t>(16000, 0)));
    ProjectImage image;
    image.wave_path = wave;
    image.data_size = 16000;
    const auto frames = static_cast<size_t>(testing::frames_of_recording(8000, 16000));
    image.f0.assign(frames, 0.0f);
    image.volume.assign(frames, 30);
    for (int f = 10; f < 50; ++f) image.f0[f] = 220.0f;
    image.syllables = {{10, 50, "\x82\xA9"}};
    project = dir.write("song.tvl", image.bytes());
  }

  TempDir dir;
  std::string wave;
  std::string project;
};

TEST_F(CliExport, WritesAVsqFile) {
  const testing::CliResult r = run_cli(
      "export-vsq " + shell_quoted(project) + " " + shell_quoted(dir.file("song.vsq")), dir);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string text = testing::vsq_text(dir.read("song.vsq"));
  EXPECT_NE(text.find("\n7800=ID#0001\n"), std::string::npos);  // tick 7680 + 12 * 10
  // 220 Hz is one octave below the 440 Hz of key 69, so the key is 69 - 12 = 57.
  EXPECT_NE(text.find("\nNote#=57\n"), std::string::npos);
  EXPECT_NE(text.find("\nL0=\"\x82\xA9\",\"k a\",1.000000,64,0,0\n"), std::string::npos);
}

TEST_F(CliExport, WritesAStandardMidiFile) {
  const testing::CliResult r = run_cli(
      "export-smf " + shell_quoted(project) + " " + shell_quoted(dir.file("song.mid")), dir);
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string file = dir.read("song.mid");
  // Header length 6, format 0, one track, 0x01E0 = 480 ticks per quarter note. The explicit length
  // 14 is needed because the literal holds zero bytes, at the first of which a plain C string
  // would end.
  EXPECT_EQ(file.substr(0, 14), std::string("MThd\0\0\0\x06\0\0\0\x01\x01\xE0", 14));
  // Delta time 0x78 = 120, note on, key 0x39 = 57, velocity 0x40 = 64. Unlike in the VSQ file, no
  // 7680 ticks come before the music.
  EXPECT_NE(file.find(std::string("\x78\x90\x39\x40", 4)), std::string::npos);  // note on, tick 120
}

TEST_F(CliExport, AMissingWaveFilePrintsTheMessagesAndFails) {
  std::filesystem::remove(wave);
  for (const char* command : {"export-vsq ", "export-smf "}) {
    const testing::CliResult r =
        run_cli(command + shell_quoted(project) + " " + shell_quoted(dir.file("out")), dir);
    EXPECT_EQ(r.status, 1) << command;
    EXPECT_EQ(r.err, "Tavlenor: WAVEファイルが見つかりません " + wave + " 探しますか？\n")
        << command;
    EXPECT_FALSE(std::filesystem::exists(dir.file("out")));
  }
}

TEST_F(CliExport, AnAnalysedProjectOpensFromAnotherFolderAndAfterMovingWithItsRecording) {
  const std::filesystem::path take = dir.path() / "take";
  std::filesystem::create_directory(take);
  std::filesystem::rename(wave, take / "voice.wav");
  // The recording named relative to the folder the analysis runs in.
  const testing::CliResult analysed =
      run_cli("analyze voice.wav -o p.tvl", dir, "cd " + shell_quoted(take.string()) + " && ");
  ASSERT_EQ(analysed.status, 0) << analysed.err;
  const std::filesystem::path moved = dir.path() / "moved";
  // The order matters: the first pass exports from the folder of the analysis, then the rename
  // makes any absolute path to that folder stale. Running from / rules out finding voice.wav
  // through the current folder, so in the second pass the recording has to be found relative to
  // the project.
  for (const std::filesystem::path& folder : {take, moved}) {
    if (folder == moved) std::filesystem::rename(take, moved);
    const std::string project = (folder / "p.tvl").string();
    const std::string out = (folder / "p.mid").string();
    const testing::CliResult r =
        run_cli("export-smf " + shell_quoted(project) + " " + shell_quoted(out), dir, "cd / && ");
    EXPECT_EQ(r.status, 0) << folder << ": " << r.err;
    EXPECT_TRUE(std::filesystem::exists(out)) << folder;
  }
}

// Another take where the recording was, of the same size but another rate and length: its
// frames are not the project's, so nothing is exported and the message says what differs.
TEST_F(CliExport, ARecordingOfTheSameSizeButAnotherRateIsRefused) {
  dir.write("voice.wav", testing::wave_bytes(testing::WaveSpec{}.with_sample_rate(4000),
                                             std::vector<uint8_t>(16000, 0)));
  const std::string message =
      "Tavlenor: Waveファイルがtvlファイルの.wavと異なります " + wave +
      " フレーム数: " + std::to_string(testing::frames_of_recording(4000, 16000)) +
      "(4000Hz、2.00秒)(tvlファイルでは" +
      std::to_string(testing::frames_of_recording(8000, 16000)) + ")\n";
  const std::string out = dir.file("song.vsq");
  for (const std::string& args :
       {"export-vsq " + shell_quoted(project) + " " + shell_quoted(out),
        "list " + shell_quoted(project),
        "segment " + shell_quoted(project) + " -o " + shell_quoted(out)}) {
    const testing::CliResult r = run_cli(args, dir);
    EXPECT_EQ(r.status, 1) << args;
    EXPECT_EQ(r.err, message) << args;
    EXPECT_EQ(r.out, "") << args;
    EXPECT_FALSE(std::filesystem::exists(out)) << args;
  }
}

TEST_F(CliExport, ARefusedProjectFails) {
  const std::string bad = dir.write("bad.tvl", "tvl01.00 and more");
  const testing::CliResult r =
      run_cli("export-vsq " + shell_quoted(bad) + " " + shell_quoted(dir.file("out.vsq")), dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "ファイル読込: tvlファイルのバージョンが違います " + bad + "\n");
}

TEST_F(CliExport, AnUnwritableOutputFails) {
  const testing::CliResult r = run_cli("export-smf " + shell_quoted(project) + " /dev/full", dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "smf保存: midファイルを作成できません /dev/full\n");
}

TEST_F(CliExport, WrongArgumentsAreUsageErrors) {
  EXPECT_EQ(run_cli("export-vsq " + shell_quoted(project), dir).status, 2);
  EXPECT_EQ(run_cli("export-smf", dir).status, 2);
  EXPECT_EQ(run_cli("export-smf a b c", dir).status, 2);
}

// The peak resident memory of the tool run with `args` as a child of its own, in bytes.
int64_t peak_memory_of(const std::vector<std::string>& args) {
  // The array holds bare pointers into program and args, so both must stay unchanged until execv.
  // It is built before the fork, which leaves the child little to do.
  std::vector<char*> argv;
  const std::string program = testing::cli_command();
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // Without this flush the child would inherit a copy of any buffered test output, and its freopen
  // would write that text a second time.
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (std::freopen("/dev/null", "w", stdout) == nullptr ||
        std::freopen("/dev/null", "w", stderr) == nullptr) {
      // _exit ends the child without running the test program's exit handlers or flushing its
      // streams. Both 126 and 127 are nonzero, so the parent turns them into -1.
      _exit(126);
    }
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  // wait4 reports the usage of this one child. getrusage with RUSAGE_CHILDREN would give the
  // largest peak of all children so far, and a long run would hide the short ones after it.
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return -1;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  // Linux gives ru_maxrss in kilobytes.
  return int64_t{usage.ru_maxrss} * 1024;
}

// Commands that never run the tracker check the recording by its header and read none of its
// samples: on a ten-minute recording (53 MB of samples, 4.4 MB of envelopes) they need little
// more memory than on a one-second one, only that of the project's longer tracks.
TEST_F(CliExport, CommandsWithoutTheTrackerReadNoSamples) {
  if (testing::cli_is_windows_build()) GTEST_SKIP() << "the tool runs under wine";
#if defined(__SANITIZE_THREAD__)
  // Its shadow of every allocated byte is counted in the peak, four times the envelopes' size.
  GTEST_SKIP() << "the thread sanitizer's shadow memory is part of the peak";
#endif
  constexpr int32_t kFrames = 600 * 44100;
  const std::string long_wave = dir.write(
      "long.wav",
      testing::wave_bytes(testing::WaveSpec{}, std::vector<uint8_t>(size_t{kFrames} * 2, 0)));
  ProjectImage image;
  image.wave_path = long_wave;
  image.data_size = kFrames * 2;
  const auto frames = static_cast<size_t>(testing::frames_of_recording(44100, kFrames * 2));
  image.f0.assign(frames, 0.0f);
  image.volume.assign(frames, 30);
  for (int f = 10; f < 50; ++f) image.f0[f] = 220.0f;
  image.syllables = {{10, 50, "\x82\xA9"}};
  const std::string long_project = dir.write("long.tvl", image.bytes());
  const std::string lyrics = dir.write("lyrics.txt", "0.6 0.8 \xE3\x81\x8B\n");
  const int64_t signal_bytes = int64_t{kFrames} * 2;
  struct Case {
    const char* name;
    std::vector<std::string> short_args;
    std::vector<std::string> long_args;
  };
  const std::string out = dir.file("out");
  const Case cases[] = {
      {"export-vsq", {"export-vsq", project, out}, {"export-vsq", long_project, out}},
      {"export-smf", {"export-smf", project, out}, {"export-smf", long_project, out}},
      {"list", {"list", project}, {"list", long_project}},
      {"syllables",
       {"syllables", project, lyrics, "-o", out},
       {"syllables", long_project, lyrics, "-o", out}},
      {"segment", {"segment", project, "-o", out}, {"segment", long_project, "-o", out}},
  };
  for (const Case& c : cases) {
    const int64_t short_peak = peak_memory_of(c.short_args);
    const int64_t long_peak = peak_memory_of(c.long_args);
    ASSERT_GT(short_peak, 0) << c.name;
    ASSERT_GT(long_peak, 0) << c.name;
    // Less than the envelopes of ten minutes alone would take (4.4 MB; the signal 53 MB): what
    // grows is the project's tracks and what the command makes of them.
    EXPECT_LT(long_peak - short_peak, signal_bytes / 12) << c.name;
  }
}

}  // namespace
}  // namespace tavlenor
