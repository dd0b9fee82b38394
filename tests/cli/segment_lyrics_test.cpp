// From an analysed recording to a sequence without marking a syllable by hand: segment proposes
// the syllables, lyrics fills them from kana text, list prints them, export-smf plays them back.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "io/export_fixture.h"
#include "run_cli.h"
#include "support/temp_dir.h"
#include "support/wave_builder.h"

namespace tavlenor {
namespace {

// Synthesised singing with known times and pitches is written as WAV files, and the command-line
// program is run on them as a user would, each step reading the project file that an earlier step
// wrote. The fixture analyses the melody once for the whole suite, and the tests start from that
// melody.tvl or from a recording of their own. They share one temporary folder, so output names
// must not clash, least of all those a test expects never to exist. Results are read back from the
// printed listing or the exported sequences and compared with the notes that were synthesised.
constexpr int kRate = 16000;

// A note covers start up to but not including end, so at 0.80 s the second melody note sounds and
// the first does not.
struct SungNote {
  double start;  // seconds
  double end;
  int key;  // MIDI
};
// Three notes sung legato (each flows into the next), a breath, and a fourth.
constexpr SungNote kMelody[] = {
    {0.30, 0.80, 60}, {0.80, 1.30, 64}, {1.30, 1.80, 62}, {2.00, 2.60, 67}};

// Equal temperament around key 69 at 440 Hz: key 60 is nine semitones lower, 440 * 2^(-9/12),
// about 261.6 Hz.
double hz(int key) { return 440.0 * std::pow(2.0, (key - 69) / 12.0); }

// A voice with three harmonics and a vibrato of 50 cents at 5.5 Hz, its phase running on across
// the legato notes.
std::vector<int16_t> sung_melody() {
  std::vector<int16_t> samples(static_cast<size_t>(2.8 * kRate), 0);
  // The phase is summed sample by sample, not computed from t, because the frequency keeps
  // changing. Starting it again at each note would put a click at the legato joins and give
  // segment a cue that real legato lacks.
  double phase = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const SungNote* note = nullptr;
    for (const SungNote& n : kMelody) {
      if (t >= n.start && t < n.end) note = &n;
    }
    // Outside the notes the sample keeps the zero it was created with, which makes the breath from
    // 1.80 to 2.00 s true silence.
    if (note == nullptr) continue;
    const double vibrato = 0.5 * std::sin(2 * std::numbers::pi * 5.5 * t);
    phase += 2 * std::numbers::pi * hz(note->key) * std::pow(2.0, vibrato / 12.0) / kRate;
    // Only the edges of a phrase fade, over 20 ms. The joins at 0.80 and 1.30 s have no dip in
    // level, so there the change of pitch is what marks a new note. The indices follow kMelody's
    // order and must be changed along with it.
    const bool phrase_start = note == &kMelody[0] || note == &kMelody[3];
    const bool phrase_end = note == &kMelody[2] || note == &kMelody[3];
    double ramp = 1;
    if (phrase_start) ramp = std::min(ramp, (t - note->start) / 0.02);
    if (phrase_end) ramp = std::min(ramp, (note->end - t) / 0.02);
    const double v = std::sin(phase) + 0.5 * std::sin(2 * phase) + 0.25 * std::sin(3 * phase);
    // The harmonics add up to at most 1.75, so the peak stays below 8000 * 1.75 = 14000, well
    // inside 16 bits.
    samples[i] = static_cast<int16_t>(std::lround(8000 * ramp * v));
  }
  return samples;
}

// Makes a path one shell argument. A single quote within the path is not escaped, so the path must
// not contain one.
std::string quoted(const std::string& path) { return "'" + path + "'"; }

struct ListedSyllable {
  double start = 0;
  double end = 0;
  std::string lyric;
};

// Reads one syllable from each line of what list prints, in the order printed. Empty output gives
// an empty vector, which the callers' size checks then catch.
std::vector<ListedSyllable> parse_list(const std::string& out) {
  std::vector<ListedSyllable> syllables;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    ListedSyllable s;
    char lyric[64] = {};
    // A line such as "0.80 1.20" yields two fields and leaves the zeroed buffer alone, so the
    // lyric comes out empty. The width 63 leaves room for the terminating zero. A line with fewer
    // fields is reported but still added, so the count matches the lines printed.
    const int fields = std::sscanf(line.c_str(), "%lf %lf %63s", &s.start, &s.end, lyric);
    EXPECT_GE(fields, 2) << line;
    s.lyric = lyric;
    syllables.push_back(s);
  }
  return syllables;
}

// The members are static because the analysis runs once for the suite, not once per test. They are
// public because exported_keys, a free function, uses dir too. Tests must leave melody.tvl as it
// is, since the others read it in whatever order they run.
class SegmentAndFill : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    dir = new testing::TempDir;
    const std::string wave =
        dir->write("melody.wav", testing::wave_bytes(testing::WaveSpec{}.with_sample_rate(kRate),
                                                     testing::pcm16(sung_melody())));
    const testing::CliResult r = testing::run_cli(
        "analyze " + quoted(wave) + " -o " + quoted(dir->file("melody.tvl")), *dir);
    ASSERT_EQ(r.status, 0) << r.err;
  }
  static void TearDownTestSuite() {
    delete dir;
    dir = nullptr;
  }
  static testing::CliResult cli(const std::string& args) { return testing::run_cli(args, *dir); }
  // For use inside a command line only. Reading or checking a file directly takes dir->file(name),
  // since the quotes would become part of the file name.
  static std::string path(const std::string& name) { return quoted(dir->file(name)); }

  static testing::TempDir* dir;
};

testing::TempDir* SegmentAndFill::dir = nullptr;

TEST_F(SegmentAndFill, SegmentProposesOneSyllablePerSungNote) {
  const testing::CliResult r = cli("segment " + path("melody.tvl") + " -o " + path("seg.tvl"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "4 syllables added\n");
  const std::vector<ListedSyllable> listed = parse_list(cli("list " + path("seg.tvl")).out);
  ASSERT_EQ(listed.size(), std::size(kMelody));
  for (size_t j = 0; j < listed.size(); ++j) {
    // 50 ms is five analysis frames. Only the start is compared, as the end of a proposed syllable
    // is not pinned down here.
    EXPECT_NEAR(listed[j].start, kMelody[j].start, 0.05) << j;
    EXPECT_EQ(listed[j].lyric, "") << j;
  }
  // Exported, each note starts where it was sung and has the sung key.
  ASSERT_EQ(cli("export-smf " + path("seg.tvl") + " " + path("seg.mid")).status, 0);
  const std::vector<testing::SequenceNote> notes =
      testing::smf_notes(testing::smf_events(dir->read("seg.mid")));
  ASSERT_EQ(notes.size(), std::size(kMelody));
  for (size_t j = 0; j < notes.size(); ++j) {
    // The exported file runs at 1200 ticks a second, so the note sung at 0.80 s is expected near
    // tick 960, give or take 60.
    EXPECT_NEAR(static_cast<double>(notes[j].tick) / 1200, kMelody[j].start, 0.05) << j;
    EXPECT_EQ(notes[j].key, kMelody[j].key) << j;
  }
}

// Two notes on one pitch, the second a new vowel sung without a break or a change of level (its
// harmonics weighted otherwise), then a note a fourth up.
std::vector<int16_t> vowels_on_one_pitch() {
  std::vector<int16_t> samples(static_cast<size_t>(2.6 * kRate), 0);
  double phase = 0;
  // The loop covers just the sung span, 0.3 to 2.3 s; the samples before and after it stay zero.
  for (size_t i = static_cast<size_t>(0.3 * kRate); i < static_cast<size_t>(2.3 * kRate); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const int key = t < 1.7 ? 62 : 67;
    const double vibrato = 0.3 * std::sin(2 * std::numbers::pi * 5.5 * t);
    phase += 2 * std::numbers::pi * hz(key) * std::pow(2.0, vibrato / 12.0) / kRate;
    // The fades lie at 0.3 and 2.3 s alone, so neither the new vowel at 1.0 s nor the new pitch at
    // 1.7 s comes with a gap.
    const double ramp = std::min({1.0, (t - 0.3) / 0.02, (2.3 - t) / 0.02});
    const bool second = t >= 1.0 && t < 1.7;
    double v = 0;
    for (int h = 1; h <= 8; ++h) {
      // The first and last notes weaken as 1/h², while the middle one puts its strength into
      // harmonics 3 to 5. Its weights add up to 3 * 1.0 + 5 * 0.1 = 3.5, so the peak is at most
      // 21000 and still fits 16 bits.
      const double weight = second ? (h >= 3 && h <= 5 ? 1.0 : 0.1) : 1.0 / (h * h);
      v += weight * std::sin(h * phase);
    }
    samples[i] = static_cast<int16_t>(std::lround(6000 * ramp * v));
  }
  return samples;
}

TEST_F(SegmentAndFill, SegmentOnAProjectHearsTheRecordingAsTheOneCommandDoes) {
  // segment reads the recording's file where the project's voice is (it holds no samples): it
  // finds the new vowel on the same pitch, and the syllables the one command finds.
  const std::string wave =
      dir->write("vowels.wav", testing::wave_bytes(testing::WaveSpec{}.with_sample_rate(kRate),
                                                   testing::pcm16(vowels_on_one_pitch())));
  ASSERT_EQ(cli("analyze --auto " + quoted(wave) + " -o " + path("vowels.tvl")).status, 0);
  const testing::CliResult segmented =
      cli("segment " + path("vowels.tvl") + " -o " + path("vowels-seg.tvl"));
  ASSERT_EQ(segmented.status, 0) << segmented.err;
  const std::vector<ListedSyllable> listed = parse_list(cli("list " + path("vowels-seg.tvl")).out);
  // Going by pitch alone would give two syllables, 62 and then 67; the third can only come from
  // hearing the vowel change at 1.0 s.
  ASSERT_EQ(listed.size(), 3u) << segmented.out;
  EXPECT_NEAR(listed[1].start, 1.0, 0.05);
  EXPECT_NEAR(listed[2].start, 1.7, 0.05);
  const std::string text = dir->write("vowels.txt", "\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\n");
  // convert goes from recording to sequence in one run, and -p also saves its project, so its
  // syllables can be listed and compared with those of the separate steps.
  ASSERT_EQ(cli("convert " + quoted(wave) + " --lyrics " + quoted(text) + " -o " +
                path("vowels.mid") + " -p " + path("vowels-conv.tvl"))
                .status,
            0);
  const std::vector<ListedSyllable> converted =
      parse_list(cli("list " + path("vowels-conv.tvl")).out);
  ASSERT_EQ(converted.size(), listed.size());
  for (size_t j = 0; j < listed.size(); ++j) {
    // Exact comparison of doubles works here because both sides were parsed from printed decimals:
    // the same text gives the same value.
    EXPECT_EQ(converted[j].start, listed[j].start) << j;
    EXPECT_EQ(converted[j].end, listed[j].end) << j;
  }
}

TEST_F(SegmentAndFill, SegmentKeepsTheSyllablesThereAndFillsOnlyTheRest) {
  // The user marked the second note by hand.
  const std::string marked = dir->write("marked.txt", "0.9 1.2 と\n");
  ASSERT_EQ(
      cli("syllables " + path("melody.tvl") + " " + quoted(marked) + " -o " + path("marked.tvl"))
          .status,
      0);
  const testing::CliResult r =
      cli("segment " + path("marked.tvl") + " -o " + path("marked-seg.tvl"));
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<ListedSyllable> listed = parse_list(cli("list " + path("marked-seg.tvl")).out);
  // Without this flag the loop would also pass if the marked syllable had vanished, since the
  // remaining ones would just be checked for overlap.
  bool kept = false;
  for (const ListedSyllable& s : listed) {
    if (s.lyric == "と") {
      kept = true;
      // Marked times land on 10 ms frames, so they can move by up to half a frame, 0.005 s; the
      // limit is just above that.
      EXPECT_NEAR(s.start, 0.9, 0.006);
      EXPECT_NEAR(s.end, 1.2, 0.006);
    } else {
      // Proposed syllables may touch the marked one but not overlap it. The 1e-6 absorbs rounding
      // in the parsed values.
      EXPECT_TRUE(s.end <= 0.9 + 1e-6 || s.start >= 1.2 - 1e-6) << s.start << " " << s.end;
    }
  }
  EXPECT_TRUE(kept);
  // Segmenting again finds nothing more to do.
  const testing::CliResult again =
      cli("segment " + path("marked-seg.tvl") + " -o " + path("again.tvl"));
  EXPECT_EQ(again.status, 0);
  // The listings are compared, not the project files, so what must stay the same is the syllables
  // and their lyrics.
  EXPECT_EQ(cli("list " + path("again.tvl")).out, cli("list " + path("marked-seg.tvl")).out);
}

TEST_F(SegmentAndFill, LyricsFillTheSyllablesInTimeOrder) {
  using Lyrics = std::vector<std::string>;
  ASSERT_EQ(cli("segment " + path("melody.tvl") + " -o " + path("fill.tvl")).status, 0);
  struct Case {
    const char* from;  // the project filled
    const char* text;  // the lyrics file
    const char* options;
    const char* into;
    const char* out;  // what the command prints
    const char* err;
    Lyrics lyrics;  // then, in time order
  };
  // The order matters: the first case writes filled.tvl, which the third and fourth read. In the
  // first, きゃ is one mora, っ counts by itself, katakana ホ is stored as ほ, and the long mark ー
  // becomes the vowel it prolongs, お. In the third, syllables 3 and 4 receive three morae, so one
  // is split and the project ends with five.
  const Case cases[] = {
      {"fill.tvl",
       "きゃっ\nホー\n",
       "",
       "filled.tvl",
       "4 syllables filled\n",
       "",
       {"きゃ", "っ", "ほ", "お"}},
      // Fewer morae than syllables that had no lyric: they stay without one, and that is said.
      {"fill.tvl",
       "か",
       "",
       "short.tvl",
       "1 syllable filled\n",
       "tavlenor-cli: 3 syllables got no mora and stay without a lyric\n",
       {"か", "", "", ""}},
      // From the third syllable on, with more morae than syllables: the text says three notes
      // were sung there, and one syllable is split.
      {"filled.tvl",
       "あいう",
       "--from 3",
       "from.tvl",
       "3 syllables filled, 1 split\n",
       "",
       {"きゃ", "っ", "あ", "い", "う"}},
      // Fewer morae than syllables: the others keep their lyrics, and that is said.
      {"filled.tvl",
       "か",
       "--from 1",
       "fewer.tvl",
       "1 syllable filled\n",
       "tavlenor-cli: 3 syllables got no mora and keep their lyrics\n",
       {"か", "っ", "ほ", "お"}},
  };
  for (const Case& c : cases) {
    const std::string text = dir->write("lyrics.txt", c.text);
    const testing::CliResult r = cli("lyrics " + path(c.from) + " " + quoted(text) + " " +
                                     c.options + " -o " + path(c.into));
    // Stops at the first failure, because a later case may read the project this one should have
    // written.
    ASSERT_EQ(r.status, 0) << c.text << "\n" << r.err;
    EXPECT_EQ(r.out, c.out) << c.text;
    EXPECT_EQ(r.err, c.err) << c.text;
    Lyrics lyrics;
    for (const ListedSyllable& s : parse_list(cli("list " + path(c.into)).out))
      lyrics.push_back(s.lyric);
    EXPECT_EQ(lyrics, c.lyrics) << c.text;
  }
}

TEST_F(SegmentAndFill, AnUnknownMoraIsReportedWithItsPositionAndNothingIsWritten) {
  ASSERT_EQ(cli("segment " + path("melody.tvl") + " -o " + path("unknown.tvl")).status, 0);
  const std::string before = dir->read("unknown.tvl");
  const std::string text = dir->write("bad.txt", "かき\nくゎ");
  // Input and output are the same file, so a project written despite the error would overwrite the
  // input and show up in the comparison with before.
  const testing::CliResult r =
      cli("lyrics " + path("unknown.tvl") + " " + quoted(text) + " -o " + path("unknown.tvl"));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  // Positions count characters from 1, with the line break included: か is 1, き 2, the break 3 and
  // く 4. Counted in UTF-8 bytes it would be 8.
  EXPECT_EQ(r.err,
            dir->file("bad.txt") +
                ": character 4: 'くゎ': the kana table has no such mora; nothing was changed\n");
  EXPECT_EQ(dir->read("unknown.tvl"), before);
}

TEST_F(SegmentAndFill, ListPrintsWhatSyllablesReadsBack) {
  // The lines are out of time order and the last has no lyric, so both sorting and the blank lyric
  // are exercised.
  const std::string typed = dir->write("typed.txt", "1.3 1.75 る\n0.3 0.75 か\n0.8 1.2\n");
  ASSERT_EQ(
      cli("syllables " + path("melody.tvl") + " " + quoted(typed) + " -o " + path("typed.tvl"))
          .status,
      0);
  const testing::CliResult listed = cli("list " + path("typed.tvl"));
  ASSERT_EQ(listed.status, 0) << listed.err;
  // 16 kHz frames are 10 ms: hundredths, in time order, no lyric left blank.
  EXPECT_EQ(listed.out, "0.30 0.75 か\n0.80 1.20\n1.30 1.75 る\n");
  const std::string again = dir->write("listed.txt", listed.out);
  ASSERT_EQ(
      cli("syllables " + path("melody.tvl") + " " + quoted(again) + " -o " + path("listed.tvl"))
          .status,
      0);
  EXPECT_EQ(cli("list " + path("listed.tvl")).out, listed.out);
}

TEST_F(SegmentAndFill, WrongArgumentsAndUnreadableInputsAreRefused) {
  struct Case {
    std::string args;
    int status;
  };
  const std::string lyrics = quoted(dir->write("ok.txt", "か"));
  // Status 2 means the command line itself is wrong, such as a missing -o, an extra argument or
  // --from 0. Status 1 means it was well formed but could not be carried out, such as a file that
  // does not exist or --from 5.
  const Case cases[] = {
      {"segment", 2},
      {"segment " + path("melody.tvl"), 2},
      {"segment " + path("melody.tvl") + " -o", 2},
      {"segment " + path("melody.tvl") + " " + path("x.tvl") + " -o " + path("y.tvl"), 2},
      {"segment " + path("none.tvl") + " -o " + path("y.tvl"), 1},
      {"lyrics " + path("melody.tvl") + " -o " + path("y.tvl"), 2},
      {"lyrics " + path("melody.tvl") + " " + lyrics, 2},
      {"lyrics " + path("melody.tvl") + " " + lyrics + " --from 0 -o " + path("y.tvl"), 2},
      {"lyrics " + path("melody.tvl") + " " + lyrics + " --from x -o " + path("y.tvl"), 2},
      {"lyrics " + path("melody.tvl") + " " + lyrics + " --from 5 -o " + path("y.tvl"), 1},
      {"lyrics " + path("melody.tvl") + " " + path("none.txt") + " -o " + path("y.tvl"), 1},
      {"lyrics " + path("none.tvl") + " " + lyrics + " -o " + path("y.tvl"), 1},
      {"list", 2},
      {"list " + path("melody.tvl") + " " + path("melody.tvl"), 2},
      {"list -x", 2},
      {"list " + path("none.tvl"), 1},
  };
  for (const Case& c : cases) {
    const testing::CliResult r = cli(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
    EXPECT_FALSE(r.err.empty()) << c.args;
  }
  // One check after the loop is enough, since nothing removes the file in between. It relies on no
  // other test writing y.tvl.
  EXPECT_FALSE(std::filesystem::exists(dir->file("y.tvl")));
}

// The keys a project's sequences give its syllables, in time order: the SMF's and the VSQ's.
std::vector<int> exported_keys(const std::string& project) {
  EXPECT_EQ(testing::run_cli("export-smf " + quoted(project) + " " + quoted(project + ".mid"),
                             *SegmentAndFill::dir)
                .status,
            0);
  EXPECT_EQ(testing::run_cli("export-vsq " + quoted(project) + " " + quoted(project + ".vsq"),
                             *SegmentAndFill::dir)
                .status,
            0);
  std::vector<int> smf;
  for (const auto& n :
       testing::smf_notes(testing::smf_events(testing::read_file(project + ".mid"))))
    smf.push_back(n.key);
  std::vector<int> vsq;
  for (const auto& n : testing::vsq_notes(testing::vsq_text(testing::read_file(project + ".vsq"))))
    vsq.push_back(n.key);
  EXPECT_EQ(smf, vsq);
  return smf;
}

TEST_F(SegmentAndFill, SetNoteSplitAndMergeEditTheSyllables) {
  ASSERT_EQ(cli("segment " + path("melody.tvl") + " -o " + path("notes.tvl")).status, 0);
  ASSERT_EQ(exported_keys(dir->file("notes.tvl")), (std::vector<int>{60, 64, 62, 67}));
  // A wrong key corrected, by name or by number: both sequences write the new one.
  testing::CliResult r =
      cli("set-note " + path("notes.tvl") + " --syllable 2 --key F4 -o " + path("f4.tvl"));
  ASSERT_EQ(r.status, 0) << r.err;
  // Key names put middle C, 60, at C4, so 64 prints as E4 and the new 65 as F4.
  EXPECT_EQ(r.out, "syllable 2: F4 (was E4)\n");
  EXPECT_EQ(exported_keys(dir->file("f4.tvl")), (std::vector<int>{60, 65, 62, 67}));
  // The options come in the other order, and the input is the project already edited, so the
  // result must hold both corrections.
  r = cli("set-note " + path("f4.tvl") + " --key 55 --syllable 4 -o " + path("g3.tvl"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "syllable 4: G3 (was G4)\n");
  EXPECT_EQ(exported_keys(dir->file("g3.tvl")), (std::vector<int>{60, 65, 62, 55}));

  // Split inside the second syllable, then merged back: the syllables as they were.
  const std::string listed = cli("list " + path("notes.tvl")).out;
  r = cli("split " + path("notes.tvl") + " --at 1.05 -o " + path("split.tvl"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "split at 1.05 s\n");
  const std::vector<ListedSyllable> split = parse_list(cli("list " + path("split.tvl")).out);
  // 1.05 s lies within the second syllable, about 0.80 to 1.30 s. The halves are syllables 2 and 3
  // on the command line, indices 1 and 2 here.
  ASSERT_EQ(split.size(), 5u);
  EXPECT_NEAR(split[1].end, 1.05, 1e-6);
  EXPECT_NEAR(split[2].start, 1.05, 1e-6);
  // merge is given the earlier of the two syllables and joins it with the one after it.
  r = cli("merge " + path("split.tvl") + " --syllable 2 -o " + path("merged.tvl"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "merged syllables 2 and 3\n");
  EXPECT_EQ(cli("list " + path("merged.tvl")).out, listed);
}

TEST_F(SegmentAndFill, NoteEditsRefuseWhatTheyCannotDoAndWriteNothing) {
  ASSERT_EQ(cli("segment " + path("melody.tvl") + " -o " + path("edit.tvl")).status, 0);
  struct Case {
    std::string args;
    int status;
    const char* err;  // the start of what is said; null: a usage line
  };
  const std::string in = path("edit.tvl");
  const std::string out = " -o " + path("z.tvl");
  // Some values are wrong whatever the project holds: syllable 0, key H4, or 128, one past MIDI's
  // highest. These give status 2. Syllable 9 of 4, or a real key outside the accepted range such
  // as A1, gives status 1. Time 0.3 is where the first note begins, an edge and not the inside of
  // a syllable.
  const Case cases[] = {
      {"set-note " + in + " --syllable 2" + out, 2, nullptr},
      {"set-note " + in + " --key C4" + out, 2, nullptr},
      {"set-note " + in + " --syllable 2 --key C4", 2, nullptr},
      {"set-note " + in + " --syllable 0 --key C4" + out, 2, "tavlenor-cli: '0' is not"},
      {"set-note " + in + " --syllable 2 --key H4" + out, 2, "tavlenor-cli: 'H4' is not a key"},
      {"set-note " + in + " --syllable 2 --key 128" + out, 2, "tavlenor-cli: '128' is not a key"},
      {"set-note " + in + " --syllable 9 --key C4" + out, 1,
       "tavlenor-cli: the project has 4 syllables, not 9"},
      {"set-note " + in + " --syllable 2 --key A1" + out, 1,
       "tavlenor-cli: A1 is outside the keys"},
      {"set-note " + in + " --syllable 2 --key D#7" + out, 1,
       "tavlenor-cli: D#7 is outside the keys"},
      {"set-note " + path("none.tvl") + " --syllable 2 --key C4" + out, 1, ""},
      {"split " + in + out, 2, nullptr},
      {"split " + in + " --at x" + out, 2, "tavlenor-cli: 'x' is not a time in seconds"},
      {"split " + in + " --at 0.1" + out, 1, "tavlenor-cli: no syllable has 0.1 s inside it"},
      {"split " + in + " --at 0.3" + out, 1, "tavlenor-cli: no syllable has 0.3 s inside it"},
      {"merge " + in + out, 2, nullptr},
      {"merge " + in + " --syllable 4" + out, 1, "tavlenor-cli: syllable 4 is the last"},
      {"merge " + in + " --syllable 5" + out, 1, "tavlenor-cli: the project has 4 syllables"},
  };
  for (const Case& c : cases) {
    const testing::CliResult r = cli(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
    EXPECT_EQ(r.out, "") << c.args;
    if (c.err == nullptr) {
      EXPECT_TRUE(r.err.starts_with("usage: tavlenor-cli ")) << c.args << "\n" << r.err;
    } else {
      // Only the beginning is compared. The empty string given for the missing project matches any
      // text, so that case checks the status and the empty standard output.
      EXPECT_TRUE(r.err.starts_with(c.err)) << c.args << "\n" << r.err;
    }
  }
  EXPECT_FALSE(std::filesystem::exists(dir->file("z.tvl")));
}

}  // namespace
}  // namespace tavlenor
