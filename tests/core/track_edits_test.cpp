#include "core/track_edits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/analysis.h"
#include "support/built_document.h"
#include "support/result_texts.h"
#include "support/temp_dir.h"
#include "support/wave_builder.h"

namespace tavlenor {
namespace {

class TrackEdits : public ::testing::Test {
 protected:
  void SetUp() override {
    d = testing::document_with_tracks(fakes, kFrames, 5000, 0.0004f);
    d->content.analysis.f0_track.assign(kFrames, 1.0f);
    d->content.analysis.volume_track.assign(kFrames, 50);
  }
  // Frames whose F0 an edit set to 0.
  std::vector<int> zeroed() const {
    std::vector<int> frames;
    for (int m = 0; m < kFrames; ++m) {
      if (d->content.analysis.f0_track[static_cast<size_t>(m)] == 0) frames.push_back(m);
    }
    return frames;
  }
  static constexpr int kFrames = 300;
  testing::FakePorts fakes;
  std::unique_ptr<VoiceDocument> d;
};

std::vector<int> range(int first, int end) {
  std::vector<int> v;
  for (int m = first; m < end; ++m) v.push_back(m);
  return v;
}

TEST_F(TrackEdits, SelectionCoversItsStartFrameButNotItsEndFrame) {
  struct Case {
    float start, end;
    int first, last_excluded;
  };
  for (const Case& c :
       {Case{1.004f, 1.996f, 100, 200}, Case{1.005f, 1.995f, 101, 200},
        Case{0.0f, 50.0f, 0, kFrames}, Case{-1.0f, 0.02f, 0, 2}, Case{2.5f, 2.51f, 250, 251}}) {
    SetUp();
    zero_f0(*d, c.start, c.end);
    EXPECT_EQ(zeroed(), range(c.first, c.last_excluded)) << c.start << ".." << c.end;
  }
}

TEST_F(TrackEdits, SameFrameAtBothEndsDoesNothingAtAll) {
  // False: not even a refresh is due.
  EXPECT_FALSE(zero_f0(*d, 1.0f, 1.004f));
  EXPECT_FALSE(double_f0(*d, 1.0f, 1.004f));
  EXPECT_FALSE(halve_f0(*d, 1.0f, 1.004f));
  EXPECT_FALSE(zero_volume(*d, 1.0f, 1.004f));
  EXPECT_TRUE(zeroed().empty());
  EXPECT_EQ(d->content.analysis.f0_track[100], 1.0f);
  EXPECT_EQ(d->content.analysis.volume_track[100], 50);
}

TEST_F(TrackEdits, SelectionOutsideTheRecordingChangesNothingButRefreshes) {
  EXPECT_TRUE(zero_f0(*d, 10.0f, 12.0f));
  EXPECT_TRUE(zeroed().empty());
  EXPECT_TRUE(zero_volume(*d, 2.0f, 1.0f));  // reversed
  EXPECT_EQ(d->content.analysis.volume_track[150], 50);
}

TEST_F(TrackEdits, F0EditsChangeTheF0AndVolumeEditsOnlyTheVolume) {
  d->content.analysis.f0_track.assign(kFrames, 150.0f);
  EXPECT_TRUE(double_f0(*d, 0.0f, 3.0f));
  EXPECT_EQ(d->content.analysis.f0_track, std::vector<float>(kFrames, 300.0f));
  EXPECT_TRUE(halve_f0(*d, 0.0f, 3.0f));
  EXPECT_EQ(d->content.analysis.f0_track, std::vector<float>(kFrames, 150.0f));

  const std::vector<float> f0 = d->content.analysis.f0_track;
  EXPECT_TRUE(zero_volume(*d, 0.5f, 1.0f));
  EXPECT_EQ(d->content.analysis.f0_track, f0);
  EXPECT_EQ(d->content.analysis.volume_track[49], 50);
  EXPECT_EQ(d->content.analysis.volume_track[50], 0);
  EXPECT_EQ(d->content.analysis.volume_track[99], 0);
  EXPECT_EQ(d->content.analysis.volume_track[100], 50);
}

TEST_F(TrackEdits, OctaveStepsUpAndDownGiveBackTheExactValues) {
  for (int m = 0; m < kFrames; ++m) {
    d->content.analysis.f0_track[static_cast<size_t>(m)] =
        m % 7 == 0 ? 0.0f : 80.0f + 0.3711f * static_cast<float>(m * m);
  }
  d->content.analysis.f0_track[5] = std::numeric_limits<float>::denorm_min();
  const std::vector<float> before = d->content.analysis.f0_track;
  double_f0(*d, 0.5f, 2.5f);
  double_f0(*d, 0.5f, 2.5f);
  EXPECT_EQ(d->content.analysis.f0_track[100], before[100] * 4);
  EXPECT_EQ(d->content.analysis.f0_track[49], before[49]);
  EXPECT_EQ(d->content.analysis.f0_track[70], 0.0f);  // unvoiced stays unvoiced
  halve_f0(*d, 0.5f, 2.5f);
  halve_f0(*d, 0.5f, 2.5f);
  EXPECT_EQ(d->content.analysis.f0_track, before);
}

// An F0 doubled again and again stays finite, so a project saved afterwards still loads.
TEST_F(TrackEdits, DoublingStopsAtTheLargestFiniteValue) {
  d->content.analysis.f0_track[100] = 440.0f;
  for (int i = 0; i < 200; ++i) double_f0(*d, 0.5f, 2.5f);
  EXPECT_EQ(d->content.analysis.f0_track[100], std::numeric_limits<float>::max());
  halve_f0(*d, 0.5f, 2.5f);
  EXPECT_EQ(d->content.analysis.f0_track[100], std::numeric_limits<float>::max() / 2);
}

// A syllable's F0 scaled by whole semitones: only its voiced frames move, each rounded once, and
// no value becomes infinite.
TEST_F(TrackEdits, ScaledF0MovesTheVoicedFramesInsideTheSpanOnly) {
  auto& f0 = d->content.analysis.f0_track;
  for (int m = 0; m < kFrames; ++m) f0[static_cast<size_t>(m)] = m % 7 == 0 ? 0.0f : 200.0f + m;
  const std::vector<float> before = f0;
  const double up = std::exp2(3.0 / 12);
  scale_f0(*d, 50, 80, up);
  for (int m = 0; m < kFrames; ++m) {
    const float was = before[static_cast<size_t>(m)];
    const float now = f0[static_cast<size_t>(m)];
    EXPECT_EQ(now, m >= 50 && m < 80 ? static_cast<float>(was * up) : was) << m;
  }
  f0[60] = std::numeric_limits<float>::max() / 2;
  scale_f0(*d, 60, 61, 4.0);
  EXPECT_EQ(f0[60], std::numeric_limits<float>::max());
  d->content.analysis.frame_count = kFrames + 50;  // a count the track does not cover
  scale_f0(*d, kFrames - 5, kFrames + 50, 2.0);
  EXPECT_EQ(f0.size(), static_cast<size_t>(kFrames));
}

TEST_F(TrackEdits, EditsNeverReachPastTheTracks) {
  d->content.analysis.frame_count = kFrames + 50;  // a count the tracks do not cover
  testing::default_limits(d->content.analysis);
  zero_f0(*d, 0.0f, 10.0f);
  zero_volume(*d, 0.0f, 10.0f);
  EXPECT_EQ(d->content.analysis.f0_track.size(), static_cast<size_t>(kFrames));
  EXPECT_EQ(zeroed().size(), static_cast<size_t>(kFrames));
}

TEST(F0LimitText, LeadingDecimalNumberOrZero) {
  struct Case {
    const char* text;
    float value;
  };
  const float inf = std::numeric_limits<float>::infinity();
  for (const Case& c :
       {Case{"80", 80.0f}, Case{"400", 400.0f}, Case{"", 0.0f}, Case{"  120.5Hz", 120.5f},
        Case{"+75", 75.0f}, Case{"-3", -3.0f}, Case{".5", 0.5f}, Case{"1e2", 100.0f},
        Case{"Hz 100", 0.0f}, Case{"nan", 0.0f}, Case{"inf", 0.0f}, Case{"0x20", 0.0f},
        Case{"1e999", inf}, Case{"1e-999", 0.0f}, Case{"1e39", inf},
        Case{"12345678901234567890", 1234567890123456789.0f}}) {
    EXPECT_EQ(parse_f0_limit(c.text), c.value) << '"' << c.text << '"';
  }
  EXPECT_FALSE(std::isnan(parse_f0_limit("-nan")));
}

// A document analysed from two seconds of a 220 Hz tone.
class Rerun : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string path = dir.write(
        "tone.wav",
        testing::wave_bytes({}, testing::pcm16_frames(88200, 1, [](int frame, int) {
                              return static_cast<int16_t>(
                                  12000 * std::sin(2 * 3.14159265 * 220 * frame / 44100.0));
                            })));
    d = fakes.started_document(&spy);
    ASSERT_TRUE(open_wave(*d, path.c_str()));
    fakes.dialogs.clear();
    spy = {};
  }

  // Puts an occupied entry straight into the table.
  void place(int index, int start, int end) {
    Syllable s;
    s.start_frame = start;
    s.end_frame = end;
    d->content.syllables.put(index, s);
  }

  testing::TempDir dir;
  testing::FakePorts fakes;
  testing::ListenerSpy spy;
  std::unique_ptr<VoiceDocument> d;
};

TEST_F(Rerun, NewLimitsReplaceTheTrackerAndTheF0Track) {
  zero_f0(*d, 0.5f, 1.0f);
  spy = {};
  EXPECT_TRUE(rerun_tracker(*d, "80", "400"));
  EXPECT_TRUE(fakes.dialogs.messages.empty());
  EXPECT_EQ(d->content.analysis.f0_floor, 80.0f);
  EXPECT_EQ(d->content.analysis.f0_ceiling, 400.0f);
  EXPECT_EQ(d->content.analysis.f0_track.size(), static_cast<size_t>(frame_count(*d)));
  EXPECT_EQ(d->content.analysis.volume_track.size(), static_cast<size_t>(frame_count(*d)));
  EXPECT_NEAR(d->content.analysis.f0_track[70], 220.0f,
              3.0f);                // the zeroed range is analysed afresh
  EXPECT_TRUE(spy.limits.empty());  // the boxes keep what the user typed
}

// Limits the tracker cannot take are refused before it runs, with a message that names the box
// and the values it takes at the recording's rate (44.1 kHz: 4.41 up to 22050 Hz).
TEST_F(Rerun, RefusedLimitsSayWhichBoxAndWhatItTakesAndChangeNothing) {
  zero_volume(*d, 0.5f, 1.0f);
  zero_f0(*d, 0.5f, 1.0f);
  const Analysis before = d->content.analysis;
  const int32_t frames = frame_count(*d);
  const std::vector<float> f0 = d->content.analysis.f0_track;
  const std::vector<int8_t> volume = d->content.analysis.volume_track;
  const std::string takes =
      "\n\n最小には4.41以上、最大には22050未満の数(Hz)を、最小が最大より小さくなるように入力して"
      "ください\n\nＦ０と解析はそのままです";
  struct Case {
    const char* min_text;
    const char* max_text;
    const char* what;
  };
  const Case cases[] = {
      {"", "800", "最小が空です"},
      {"abc", "800", "最小の「abc」はＦ０の下限にできません"},
      {"0", "800", "最小の「0」はＦ０の下限にできません"},
      {"4", "800", "最小の「4」はＦ０の下限にできません"},
      {"nan", "800", "最小の「nan」はＦ０の下限にできません"},
      {"100", "", "最大が空です"},
      {"100", "x", "最大の「x」はＦ０の上限にできません"},
      {"100", "30000", "最大の「30000」はＦ０の上限にできません"},
      {"100", "22050", "最大の「22050」はＦ０の上限にできません"},
      {"100", "1e999", "最大の「1e999」はＦ０の上限にできません"},
      {"400", "400", "最小(400)が最大(400)より小さくありません"},
      {"500", "300", "最小(500)が最大(300)より小さくありません"},
  };
  for (const Case& c : cases) {
    fakes.dialogs.clear();
    const Result rerun = rerun_tracker(*d, c.min_text, c.max_text);
    EXPECT_FALSE(rerun);
    EXPECT_EQ(rerun.message(), MessageId::f0_limits_not_valid);
    EXPECT_EQ(testing::texts(rerun), std::vector<std::string>{c.what + takes}) << c.min_text;
    EXPECT_EQ(message_text(rerun.messages[0]).caption, "重计算");
    EXPECT_TRUE(fakes.dialogs.messages.empty());  // the tracker never ran
    EXPECT_EQ(d->content.analysis, before);
    EXPECT_EQ(frame_count(*d), frames);
    EXPECT_EQ(d->content.analysis.f0_track, f0);
    EXPECT_EQ(d->content.analysis.volume_track, volume);
  }
  EXPECT_TRUE(rerun_tracker(*d, "60", "1000"));
}

TEST_F(Rerun, CancelledRunChangesNothingAndShowsNothing) {
  zero_volume(*d, 0.5f, 1.0f);
  zero_f0(*d, 0.5f, 1.0f);
  const Content before = d->content;
  fakes.dialogs.cancel_at_update = 2;
  const Result rerun = rerun_tracker(*d, "80", "400");
  EXPECT_FALSE(rerun);
  EXPECT_TRUE(rerun.cancelled());
  EXPECT_TRUE(fakes.dialogs.messages.empty());
  EXPECT_FALSE(fakes.dialogs.progress_open);
  EXPECT_EQ(d->content, before);
  EXPECT_EQ(d->content.analysis.f0_floor, 100.0f);
  EXPECT_TRUE(spy.limits.empty());
}

TEST_F(Rerun, AnotherFrameCountKeepsTracksAndSyllablesInStep) {
  const int32_t frames = frame_count(*d);
  const std::vector<int8_t> derived = d->content.analysis.volume_track;
  zero_volume(*d, 0.5f, 1.0f);
  // A syllable near the end: a shorter analysis has to shorten it, not leave it outside.
  place(0, 150, frames - 6);
  place(1, frames - 4, frames - 2);  // lies wholly in the frames a shorter analysis loses
  const Syllable& last = d->content.syllables[0];
  const Syllable& tiny = d->content.syllables[1];

  // A lower floor means longer correlation lags, a longer overlap and fewer frames (8 or 9 here).
  rerun_tracker(*d, "10", "800");
  const int32_t fewer = frame_count(*d);
  ASSERT_LE(fewer, frames - 8);
  EXPECT_EQ(d->content.analysis.f0_track.size(), static_cast<size_t>(fewer));
  ASSERT_EQ(d->content.analysis.volume_track.size(), static_cast<size_t>(fewer));
  EXPECT_EQ(d->content.analysis.volume_track[70], 0);  // the user's edit stays
  EXPECT_EQ(d->content.analysis.volume_track[120], derived[120]);
  EXPECT_EQ(last.end_frame, fewer - 1);
  EXPECT_FALSE(tiny.occupied());
  EXPECT_EQ(tiny, Syllable{});

  // Back to the default floor: the frames that come back get their volume derived again.
  rerun_tracker(*d, "100", "800");
  ASSERT_EQ(frame_count(*d), frames);
  ASSERT_EQ(d->content.analysis.volume_track.size(), static_cast<size_t>(frames));
  for (int32_t m = fewer; m < frames; ++m)
    EXPECT_EQ(d->content.analysis.volume_track[m], derived[m]) << m;
  EXPECT_EQ(d->content.analysis.volume_track[70], 0);
  EXPECT_EQ(last.end_frame, fewer - 1);
}

// A finished analysis (an automatic one) taken over as a re-run's is: its limits and frames, its
// F0 cut or filled to its frame count, the volume kept where frames remain and derived for new
// ones, and the syllables inside.
TEST_F(Rerun, AdoptedAnalysisReplacesTheTrackerOutputAndKeepsTheRestInStep) {
  const int32_t frames = frame_count(*d);
  const std::vector<int8_t> derived = d->content.analysis.volume_track;
  zero_volume(*d, 0.5f, 1.0f);
  place(0, 150, frames - 3);
  Analysis shorter;
  shorter.f0_floor = 70;
  shorter.f0_ceiling = 300;
  shorter.frame_period = 0.01f;
  shorter.frame_count = frames - 10;
  shorter.f0_track.assign(static_cast<size_t>(frames), 200.0f);  // longer than its frames
  shorter.volume_track.assign(5, 1);                             // not the document's: ignored
  adopt_analysis(*d, shorter);
  const Analysis& a = d->content.analysis;
  EXPECT_EQ(a.f0_floor, 70.0f);
  EXPECT_EQ(a.f0_ceiling, 300.0f);
  EXPECT_EQ(a.frame_count, frames - 10);
  EXPECT_EQ(a.f0_track, std::vector<float>(static_cast<size_t>(frames - 10), 200.0f));
  ASSERT_EQ(a.volume_track.size(), static_cast<size_t>(frames - 10));
  EXPECT_EQ(a.volume_track[70], 0);  // the user's edit stays
  EXPECT_EQ(a.volume_track[120], derived[120]);
  EXPECT_EQ(d->content.syllables[0].end_frame, frames - 11);

  Analysis longer = shorter;
  longer.frame_count = frames;
  longer.f0_track.assign(3, 150.0f);  // shorter than its frames: the rest unvoiced
  adopt_analysis(*d, longer);
  ASSERT_EQ(a.f0_track.size(), static_cast<size_t>(frames));
  EXPECT_EQ(a.f0_track[2], 150.0f);
  EXPECT_EQ(a.f0_track[3], 0.0f);
  for (int32_t m = frames - 10; m < frames; ++m) EXPECT_EQ(a.volume_track[m], derived[m]) << m;
  EXPECT_TRUE(spy.limits.empty());  // the caller shows the limits where it wants them
}

}  // namespace
}  // namespace tavlenor
