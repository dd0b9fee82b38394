// tavlenor-cli's tempo, export-musicxml and export-ust and the sequence options, run as a program
// on a project of six syllables sung every half second (120 beats per minute).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "io/project_bytes.h"
#include "run_cli.h"
#include "support/document_fixture.h"
#include "support/temp_dir.h"
#include "support/wave_builder.h"

namespace tavlenor {
namespace {

using testing::run_cli;

// A small project with exactly known syllables is built for each test, and the program's commands
// are run on it through the shell. Pitch and volume are written straight into the project image,
// so no result depends on how well a recording is analysed. The tests then check exit status,
// messages and the text of the written files. They also separate the tempo stored in the project,
// which the tempo command changes, from the one given to an export, which lasts for that export
// alone.
std::string shell_quoted(const std::string& path) { return "'" + path + "'"; }

// The test framework makes a new object for each test, so the folder and the project are fresh,
// and a test may overwrite or add files without affecting the others.
class CliSequences : public ::testing::Test {
 protected:
  // Four seconds of silence at 8000 Hz and a project with か on frames 30+50k..70+50k at 220 Hz.
  void SetUp() override {
    // 64000 bytes are 32000 samples of 16 bits, four seconds at 8000 Hz.
    const std::string wave =
        dir.write("voice.wav", testing::wave_bytes(testing::WaveSpec{}.with_sample_rate(8000),
                                                   std::vector<uint8_t>(64000, 0)));
    testing::ProjectImage image;
    image.wave_path = wave;
    image.data_size = 64000;
    const int frames = testing::frames_of_recording(8000, 64000);
    // Both tracks need one value per frame of the recording, so they are sized from the same
    // count. The last syllable ends at frame 320, which must stay within it.
    image.f0.assign(static_cast<size_t>(frames), 0.0f);
    image.volume.assign(static_cast<size_t>(frames), 30);
    // Onsets are 50 frames of 10 ms apart, half a second, which is where the estimate of 120 comes
    // from. Each syllable lasts 40 frames, and the f0 of 0 between them marks the gaps.
    for (int k = 0; k < 6; ++k) {
      for (int f = 30 + 50 * k; f < 70 + 50 * k; ++f) image.f0[f] = 220.0f;
      image.syllables.push_back({30 + 50 * k, 70 + 50 * k, "\x82\xA9"});
    }
    project = dir.write("song.tvl", image.bytes());
  }
  testing::CliResult cli(const std::string& args) { return run_cli(args, dir); }

  testing::TempDir dir;
  std::string project;
};

TEST_F(CliSequences, TempoPrintsTheProjectsAndTheSuggestedOneAndSetsEither) {
  testing::CliResult r = cli("tempo " + shell_quoted(project));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "tempo: 150\nestimate: 120 (confidence 1.00)\n");
  const std::string set = dir.file("set.tvl");
  r = cli("tempo " + shell_quoted(project) + " --tempo 96 -o " + shell_quoted(set));
  EXPECT_EQ(r.status, 0) << r.err;
  // The estimate stays at 120 because it follows from the syllables, not from the tempo that was
  // set.
  EXPECT_EQ(cli("tempo " + shell_quoted(set)).out, "tempo: 96\nestimate: 120 (confidence 1.00)\n");
  // auto takes the suggestion and says so; the project may be rewritten in place.
  r = cli("tempo " + shell_quoted(set) + " --tempo auto -o " + shell_quoted(set));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("tempo 120 beats per minute (estimated, confidence 1.00)"),
            std::string::npos)
      << r.err;
  // The first 11 characters are the whole first line with its line break, so a tempo of 1200 would
  // not pass.
  EXPECT_EQ(cli("tempo " + shell_quoted(set)).out.substr(0, 11), "tempo: 120\n");
}

TEST_F(CliSequences, ExportsAScoreAndAUtauSequenceAtTheTempoGiven) {
  const std::string score = dir.file("song.musicxml");
  testing::CliResult r = cli("export-musicxml " + shell_quoted(project) + " " +
                             shell_quoted(score) + " --tempo 120 --time 3/4");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string xml = dir.read("song.musicxml");
  EXPECT_NE(xml.find("<per-minute>120</per-minute>"), std::string::npos);
  EXPECT_NE(xml.find("<beats>3</beats>"), std::string::npos);
  EXPECT_EQ(xml.find("<text>か</text>") != std::string::npos, true);
  const std::string ust = dir.file("song.ust");
  r = cli("export-ust " + shell_quoted(project) + " " + shell_quoted(ust) +
          " --tempo 120 --grid 1/8");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string text = dir.read("song.ust");
  EXPECT_NE(text.find("\r\nTempo=120.00\r\n"), std::string::npos);
  // At 120 beats per minute the 0.4 s syllable is 0.8 of a beat, or 384 ticks of 480 to the beat.
  // The 1/8 grid has steps of 240, and the length comes out as two of them, 480. 220 Hz is an
  // octave below key 69, hence 57.
  EXPECT_NE(text.find("\r\nLength=480\r\nLyric=\x82\xA9\r\nNoteNum=57\r\n"), std::string::npos);
  // The project keeps its own tempo: --tempo was for the exports.
  EXPECT_EQ(cli("tempo " + shell_quoted(project)).out.substr(0, 11), "tempo: 150\n");
}

// Every wrong option is a usage error, with a line saying what is wrong, and writes nothing.
TEST_F(CliSequences, WrongOptionsAreUsageErrors) {
  const std::string out = dir.file("out.musicxml");
  const std::string vsq = dir.file("out.vsq");
  const std::string mid = dir.file("out.mid");
  // An option can be wrong by its value (tempo 300), by its spelling (1/8T with a capital), by its
  // combination (a 3/8 bar is one and a half quarter notes) or by belonging to another command
  // (--time for export-ust). tempo needs --tempo and -o together, so either one alone is refused.
  const struct {
    std::string args;
    std::string says;  // empty: the usage line only
  } cases[] = {
      {"export-musicxml " + shell_quoted(project) + " " + shell_quoted(out) + " --tempo 300",
       "--tempo 300"},
      {"export-musicxml " + shell_quoted(project) + " " + shell_quoted(out) + " --tempo fast",
       "--tempo fast"},
      {"export-musicxml " + shell_quoted(project) + " " + shell_quoted(out) + " --grid 1/12",
       "--grid 1/12"},
      {"export-musicxml " + shell_quoted(project) + " " + shell_quoted(out) + " --time 4",
       "--time 4"},
      {"export-musicxml " + shell_quoted(project) + " " + shell_quoted(out) +
           " --time 3/8 --grid 1/8t",
       "eighth triplets need bars of whole quarter notes"},
      {"export-ust " + shell_quoted(project) + " " + shell_quoted(out) + " --time 3/4", ""},
      {"export-vsq " + shell_quoted(project) + " " + shell_quoted(vsq) + " --grid 1/12",
       "--grid 1/12: 1/8, 1/16, 1/32, 1/8t or 1/16t"},
      {"export-smf " + shell_quoted(project) + " " + shell_quoted(mid) + " --grid 16", "--grid 16"},
      {"export-smf " + shell_quoted(project) + " " + shell_quoted(mid) + " --grid", ""},
      {"convert " + shell_quoted(dir.file("voice.wav")) + " --lyrics " + shell_quoted(project) +
           " -o " + shell_quoted(vsq) + " --grid 1/8T",
       "--grid 1/8T"},
      {"export-vsq " + shell_quoted(project) + " " + shell_quoted(vsq) + " --time 3/4", ""},
      {"export-vsq " + shell_quoted(project) + " " + shell_quoted(vsq) + " --lyrics-in-smf", ""},
      {"tempo " + shell_quoted(project) + " --tempo 120", ""},
      {"tempo " + shell_quoted(project) + " -o " + shell_quoted(out), ""},
  };
  for (const auto& c : cases) {
    const testing::CliResult r = cli(c.args);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_NE(r.err.find("usage: tavlenor-cli "), std::string::npos) << c.args << r.err;
    if (!c.says.empty()) {
      EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << r.err;
    }
    // The check is made after every case, so a failure names the command that wrote the file.
    for (const std::string& written : {out, vsq, mid}) {
      EXPECT_FALSE(std::filesystem::exists(written)) << c.args;
    }
  }
}

TEST_F(CliSequences, AScoreThatCannotBeWrittenFails) {
  // On Linux /dev/full can be opened but refuses the data, while the other path cannot even be
  // opened. Both must end in the same message, so a failed write has to be noticed as well as a
  // failed open.
  for (const char* name : {"/dev/full", "/no/such/folder/song.musicxml"}) {
    const testing::CliResult r = cli("export-musicxml " + shell_quoted(project) + " " + name);
    EXPECT_EQ(r.status, 1) << name;
    EXPECT_EQ(r.err, std::string("ファイル保存: MusicXMLファイルを作成できません ") + name + "\n")
        << name;
  }
  const testing::CliResult r = cli("export-ust " + shell_quoted(project) + " /dev/full");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "ファイル保存: USTファイルを作成できません /dev/full\n");
}

}  // namespace
}  // namespace tavlenor
