// tavlenor-cli analyze and syllables, run as a program on real files.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/wave.h"
#include "io/project.h"
#include "run_cli.h"
#include "support/document_fixture.h"
#include "support/temp_dir.h"
#include "support/wave_builder.h"

namespace tavlenor {
namespace {

using testing::CliResult;
using testing::run_cli;

// Quoting keeps a path with spaces in one argument. A single quote inside the path is not escaped,
// so paths must not contain one.
std::string in_quotes(const std::string& path) { return "'" + path + "'"; }

// A final newline adds no empty last element, so the size is the number of rows. A carriage return
// would stay at the end of its line.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

// A project loaded in this process, for looking at what the command saved.
struct LoadedProject {
  // The result of loading is only recorded here; a test must check `loaded` before it trusts the
  // document's contents.
  explicit LoadedProject(const std::string& path) : document(fakes.started_document()) {
    loaded = static_cast<bool>(load_project(*document, path.c_str()));
  }
  // Declared before the document because members are built in this order: the document is created
  // from the fakes, and it is destroyed before them.
  testing::FakePorts fakes;
  std::unique_ptr<VoiceDocument> document;
  bool loaded = false;
};

TEST(CliAnalyze, WritesOneCsvRowPerFrame) {
  testing::TempDir dir;
  const CliResult r = run_cli("analyze " + in_quotes(TAVLENOR_DEMO_WAV), dir);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> rows = lines(r.out);
  // 4.6 s at 9.977 ms is about 461 frames, so 400 leaves room for frames lost at the end.
  ASSERT_GT(rows.size(), 400u);  // 4.6 s of frames
  EXPECT_EQ(rows[0], "frame,time,f0,volume");
  // The example is at 22.05 kHz: frames of 220 samples, 9.977 ms, timed to a tenth of a ms.
  EXPECT_EQ(rows[1].rfind("0,0.0000,", 0), 0u) << rows[1];
  // The header takes row 0, so frame n stands in row n + 1. Frame 100 starts at 100 * 220 / 22050
  // = 0.9977 s.
  EXPECT_EQ(rows[101].rfind("100,0.9977,", 0), 0u) << rows[101];
  // Frame 50 lies in the first note (261.63 Hz, starting a little flat).
  double f0 = 0;
  int volume = 0;
  // The result is 2 only if the frame number and time match literally and both values after them
  // can be read.
  ASSERT_EQ(std::sscanf(rows[51].c_str(), "50,0.4989,%lf,%d", &f0, &volume), 2) << rows[51];
  // 8 Hz is about half a semitone here, so a neighbouring note would fail.
  EXPECT_NEAR(f0, 261.63, 8.0);
  EXPECT_GT(volume, 40);
  EXPECT_EQ(r.err, "");
}

// The time column is the frame's time on the recording's frame clock: hundredths where frames
// are 10 ms, as always; tenths of a millisecond where they are 220 (110) samples.
TEST(CliAnalyze, TheTimeColumnIsTheFramesTime) {
  struct Case {
    uint32_t rate;
    // The trailing comma fixes the number of decimals too: "100,1.00," does not match a row with
    // 1.0000.
    const char* row_100;
  };
  testing::TempDir dir;
  for (const Case& c :
       {Case{8000, "100,1.00,"}, Case{11025, "100,0.9977,"}, Case{16000, "100,1.00,"},
        Case{22050, "100,0.9977,"}, Case{44100, "100,1.00,"}, Case{48000, "100,1.00,"}}) {
    // Only the time column is compared, so the data can be all zero bytes; it just has to be long
    // enough to reach frame 100.
    const std::string wave =
        dir.write("tone-" + std::to_string(c.rate) + ".wav",
                  testing::wave_bytes(testing::WaveSpec{}.with_sample_rate(c.rate),
                                      std::vector<uint8_t>(static_cast<size_t>(c.rate) * 3, 0)));
    // Both commands must print the same time for the same frame, so they share one expected
    // prefix.
    for (const std::string command : {"analyze ", "f0 "}) {
      const CliResult r = run_cli(command + in_quotes(wave), dir);
      ASSERT_EQ(r.status, 0) << r.err;
      const std::vector<std::string> rows = lines(r.out);
      ASSERT_GT(rows.size(), 101u) << c.rate;
      EXPECT_EQ(rows[101].rfind(c.row_100, 0), 0u) << command << rows[101];
    }
  }
}

TEST(CliAnalyze, WritesProjectAndCsvFile) {
  testing::TempDir dir;
  const CliResult r =
      run_cli("analyze " + in_quotes(TAVLENOR_DEMO_WAV) + " -o " + in_quotes(dir.file("demo.tvl")) +
                  " --csv " + in_quotes(dir.file("demo.csv")),
              dir);
  ASSERT_EQ(r.status, 0) << r.err;
  // With an output file named, nothing may go to standard output.
  EXPECT_EQ(r.out, "");
  const std::vector<std::string> rows = lines(dir.read("demo.csv"));
  LoadedProject project(dir.file("demo.tvl"));
  ASSERT_TRUE(project.loaded);
  const VoiceDocument& d = *project.document;
  EXPECT_EQ(rows.size(), static_cast<size_t>(frame_count(d)) + 1);
  // No limits were given on the command line, so these are the defaults that the other tests build
  // on.
  EXPECT_EQ(d.content.analysis.f0_floor, 100.0f);
  EXPECT_EQ(d.content.analysis.f0_ceiling, 800.0f);
  char expected[64];
  // The expected row is formatted from the saved project, f0 to three decimals, so this shows that
  // the CSV and the project hold the same analysis.
  std::snprintf(expected, sizeof expected, "50,0.4989,%.3f,%d",
                static_cast<double>(d.content.analysis.f0_track[50]),
                d.content.analysis.volume_track[50]);
  EXPECT_EQ(rows[51], expected);
}

// Naming a project turns off the CSV that otherwise goes to standard output, even without --csv.
TEST(CliAnalyze, ProjectAloneWritesNoCsv) {
  testing::TempDir dir;
  const CliResult r = run_cli(
      "analyze " + in_quotes(TAVLENOR_DEMO_WAV) + " -o " + in_quotes(dir.file("demo.tvl")), dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(LoadedProject(dir.file("demo.tvl")).loaded);
}

TEST(CliAnalyze, OtherLimitsRerunTheTracker) {
  struct Case {
    const char* limits;
    float floor, ceiling;
  };
  // The cases change both limits, change the maximum alone so that the floor must stay at 100, and
  // state the defaults explicitly. All are whole numbers that a float holds exactly, so EXPECT_EQ
  // is enough.
  for (const Case& c : {Case{"--min-f0 80 --max-f0 400", 80, 400}, Case{"--max-f0 500", 100, 500},
                        Case{"--min-f0 100 --max-f0 800", 100, 800}}) {
    // A new directory for each case, so an out.tvl left by the previous one cannot pass for this
    // one's result.
    testing::TempDir dir;
    const CliResult r = run_cli("analyze " + in_quotes(TAVLENOR_DEMO_WAV) + " " + c.limits +
                                    " -o " + in_quotes(dir.file("out.tvl")),
                                dir);
    ASSERT_EQ(r.status, 0) << c.limits << ": " << r.err;
    LoadedProject project(dir.file("out.tvl"));
    ASSERT_TRUE(project.loaded) << c.limits;
    EXPECT_EQ(project.document->content.analysis.f0_floor, c.floor) << c.limits;
    EXPECT_EQ(project.document->content.analysis.f0_ceiling, c.ceiling) << c.limits;
  }
}

TEST(CliAnalyze, RefusedLimitsWriteNothing) {
  testing::TempDir dir;
  // A minimum above the maximum passes the argument check; the limits are refused before the
  // tracker runs, saying what they may be at the recording's rate (22.05 kHz).
  const CliResult r = run_cli("analyze " + in_quotes(TAVLENOR_DEMO_WAV) + " --min-f0 900 -o " +
                                  in_quotes(dir.file("out.tvl")),
                              dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(
      r.err,
      "重计算: 最小(900)が最大(800)より小さくありません 最小には2.205以上、最大には11025未満"
      "の数(Hz)を、最小が最大より小さくなるように入力してください Ｆ０と解析はそのままです\n");
  EXPECT_FALSE(std::filesystem::exists(dir.file("out.tvl")));
  EXPECT_EQ(r.out, "");
}

TEST(CliAnalyze, BadArgumentsAndFiles) {
  testing::TempDir dir;
  const std::string wav = in_quotes(TAVLENOR_DEMO_WAV);
  for (const std::string& args :
       {std::string("analyze"), "analyze " + wav + " --min-f0", "analyze " + wav + " --min-f0 abc",
        "analyze " + wav + " --max-f0 -5", "analyze " + wav + " --frobnicate",
        "analyze " + wav + " " + wav, "analyze " + wav + " -o a.tvl -o b.tvl"}) {
    EXPECT_EQ(run_cli(args, dir).status, 2) << args;
  }
  const CliResult missing = run_cli("analyze " + in_quotes(dir.file("none.wav")), dir);
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "WAVE打开: WAVEファイルが見つかりません " + dir.file("none.wav") + "\n");
  EXPECT_EQ(missing.out, "");
  const CliResult unwritable =
      run_cli("analyze " + wav + " --csv " + in_quotes(dir.file("no/such/dir/out.csv")), dir);
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_NE(unwritable.err.find("out.csv"), std::string::npos) << unwritable.err;
}

// A project of the bundled recording with empty tracks, made without the tracker.
std::string demo_project(const testing::TempDir& dir) {
  testing::FakePorts fakes;
  auto d = fakes.started_document();
  if (!load_wave(*d, TAVLENOR_DEMO_WAV)) return "";
  // The frames the tracker makes of the recording, as a project of it holds them.
  const WaveFormat& format = d->recording.wave_format;
  const int32_t frames = testing::frames_of_recording(format.nSamplesPerSec, d->recording.data_size,
                                                      format.nBlockAlign);
  d->content.analysis.frame_count = frames;
  testing::default_limits(d->content.analysis);
  d->content.analysis.f0_track.assign(static_cast<size_t>(frames), 0.0f);
  d->content.analysis.volume_track.assign(static_cast<size_t>(frames), 0);
  const std::string path = dir.file("in.tvl");
  return save_project(*d, path.c_str()) ? path : "";
}

class CliSyllables : public ::testing::Test {
 protected:
  void SetUp() override {
    project = demo_project(dir);
    // A fatal failure in SetUp keeps the test body from running, so the tests can use `project`
    // without checking it.
    ASSERT_NE(project, "");
  }
  // Runs the command on a lyrics file with `lyrics`; its path reads "LYRICS" in the messages.
  CliResult run(const std::string& lyrics) {
    const std::string lyrics_path = dir.write("lyrics.txt", lyrics);
    CliResult r = run_cli("syllables " + in_quotes(project) + " " + in_quotes(lyrics_path) +
                              " -o " + in_quotes(dir.file("out.tvl")),
                          dir);
    // The temporary path differs from run to run, so it is replaced to let messages be compared
    // whole. The loop ends because the replacement does not contain the path.
    for (size_t at; (at = r.err.find(lyrics_path)) != std::string::npos;) {
      r.err.replace(at, lyrics_path.size(), "LYRICS");
    }
    return r;
  }

  testing::TempDir dir;
  std::string project;
};

TEST_F(CliSyllables, RegistersTheBundledLyrics) {
  const CliResult r =
      run_cli("syllables " + in_quotes(project) + " " + in_quotes(TAVLENOR_DEMO_LYRICS) + " -o " +
                  in_quotes(dir.file("out.tvl")),
              dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  LoadedProject out(dir.file("out.tvl"));
  ASSERT_TRUE(out.loaded);
  const SyllableTable& table = out.document->content.syllables;
  EXPECT_EQ(table[0].start_frame, 30);
  EXPECT_EQ(table[0].end_frame, 75);
  // Lyrics are held as Shift-JIS bytes, so the expected text is written as escapes rather than as
  // a UTF-8 literal.
  EXPECT_STREQ(table[0].lyric, "\x82\xa9");  // か in Shift-JIS
  // 3.30 s to 4.20 s: frames of 220 samples at 22.05 kHz (330 and 420 on a 10 ms grid).
  EXPECT_EQ(table[6].start_frame, 331);
  EXPECT_EQ(table[6].end_frame, 421);
  EXPECT_STREQ(table[6].lyric, "\x82\xaa");  // が
  EXPECT_FALSE(table[7].occupied());
}

TEST_F(CliSyllables, ReportsEveryRefusedLineAndSavesTheRest) {
  const CliResult r =
      run("\xEF\xBB\xBF# start end lyric\n"
          "0.10 0.50 きゃ\r\n"
          "\n"
          "0.40 0.60 か\n"          // 4: overlaps line 2
          "0.60 0.70\n"             // 5: an empty lyric is fine
          "zero 1.0 さ\n"           // 6
          "1.00 1.20 한\n"          // 7: no Shift-JIS form
          "1.20 1.40 あいうえお\n"  // 8: ten bytes
          "9.00 9.50 し\n"          // 9: after the end of the recording
          "2.00 1.50 す\n"          // 10: reversed
          "3.00 3.10 キョ\n"        // katakana: kept as きょ
          "3.10 3.20 きょう\n"      // 12: two morae, no row of the kana table
          "3.20 3.30 \"a\"b,c\n"    // 13: would break the VSQ line of its lyric
          "3.40 3.50 か\tき\n");    // 14: a control character inside the lyric
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(lines(r.err),
            (std::vector<std::string>{
                "LYRICS:4: not registered: やり直して下さい: すでにある音節と重なります",
                "LYRICS:6: not registered: expected 'start_seconds end_seconds lyric'",
                "LYRICS:7: not registered: the lyric '한' has no Shift-JIS (CP932) form",
                "LYRICS:8: not registered: Tavlenor: 歌詞が長すぎます "
                "歌詞は9バイト(かな4文字)までにして下さい",
                "LYRICS:9: not registered: the range holds no frame of the recording",
                "LYRICS:10: not registered: the range holds no frame of the recording",
                "LYRICS:12: not registered: the lyric 'きょう' is no kana of the kana table",
                "LYRICS:13: not registered: Tavlenor: 歌詞に「\"」「,」や制御文字は使えません "
                "音節は登録されません",
                "LYRICS:14: not registered: Tavlenor: 歌詞に「\"」「,」や制御文字は使えません "
                "音節は登録されません"}));
  LoadedProject out(dir.file("out.tvl"));
  ASSERT_TRUE(out.loaded);
  const SyllableTable& table = out.document->content.syllables;
  EXPECT_EQ(table[0].start_frame, 10);
  EXPECT_STREQ(table[0].lyric, "\x82\xab\x82\xe1");  // きゃ
  EXPECT_EQ(table[1].start_frame, 60);
  EXPECT_STREQ(table[1].lyric, "");
  EXPECT_EQ(table[2].start_frame, 301);  // 3.00 s at 220 samples per frame (22.05 kHz)
  EXPECT_EQ(table[2].end_frame, 311);
  EXPECT_STREQ(table[2].lyric, "\x82\xab\x82\xe5");  // きょ
  EXPECT_FALSE(table[3].occupied());
}

TEST_F(CliSyllables, BadArgumentsAndFiles) {
  const std::string lyrics = in_quotes(dir.write("lyrics.txt", "0.1 0.2 か\n"));
  // Three usage errors: no -o, no lyrics file, and one file too many. Each gives status 2.
  EXPECT_EQ(run_cli("syllables " + in_quotes(project) + " " + lyrics, dir).status, 2);
  EXPECT_EQ(run_cli("syllables " + in_quotes(project) + " -o x.tvl", dir).status, 2);
  EXPECT_EQ(run_cli("syllables a b c -o x.tvl", dir).status, 2);

  const CliResult no_lyrics =
      run_cli("syllables " + in_quotes(project) + " " + in_quotes(dir.file("none.txt")) + " -o " +
                  in_quotes(dir.file("out.tvl")),
              dir);
  EXPECT_EQ(no_lyrics.status, 1);
  EXPECT_NE(no_lyrics.err.find("none.txt"), std::string::npos);
  // The file exists but is no project, so this reaches the loader's own check rather than a
  // missing-file error.
  const CliResult no_project =
      run_cli("syllables " + in_quotes(dir.write("bad.tvl", "not a project")) + " " + lyrics +
                  " -o " + in_quotes(dir.file("out.tvl")),
              dir);
  EXPECT_EQ(no_project.status, 1);
  EXPECT_NE(no_project.err, "");
  // Both failing runs name the same output, so this one check at the end covers both.
  EXPECT_FALSE(std::filesystem::exists(dir.file("out.tvl")));
}

}  // namespace
}  // namespace tavlenor
