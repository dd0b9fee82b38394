// Setting a syllable's key: its F0 moves by whole semitones, and both sequences then write the
// key asked for.

#include "edit/note_edits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "edit/operations.h"
#include "edit/session.h"
#include "io/note_keys.h"
#include "support/built_document.h"
#include "support/result_texts.h"

namespace tavlenor {
namespace {

constexpr int kFrames = 3000;

class NoteEdits : public ::testing::Test {
 protected:
  void SetUp() override {
    d = testing::document_with_tracks(fakes, kFrames, 100, 0.0004f);
    d->content.analysis.f0_track.assign(kFrames, 0.0f);
  }
  // A syllable over first..end - 1 sung around `key` with a vibrato of `cents` at 5.5 Hz, every
  // `gap`-th frame unvoiced.
  void sing(int entry, int32_t first, int32_t end, int32_t key, double cents = 40, int gap = 9) {
    for (int32_t f = first; f < end; ++f) {
      if (f % gap == 0) continue;
      const double vibrato = cents / 100 * std::sin(2 * std::numbers::pi * 5.5 * f / 100.0);
      d->content.analysis.f0_track[static_cast<size_t>(f)] =
          static_cast<float>(440.0 * std::exp2((key - 69 + vibrato) / 12));
    }
    Syllable s;
    s.start_frame = first;
    s.end_frame = end;
    d->content.syllables.put(entry, s);
  }
  SyllableKey key_of(int entry) const { return syllable_keys(*d)[static_cast<size_t>(entry)]; }

  testing::FakePorts fakes;
  std::unique_ptr<VoiceDocument> d;
};

// The curve keeps its shape: every voiced frame of the syllable is multiplied by the same
// factor, the unvoiced ones and the other syllables' frames stay as they were.
TEST_F(NoteEdits, TheSyllablesF0MovesByWholeSemitonesAndBothSequencesWriteTheKey) {
  sing(0, 100, 200, 57);
  sing(1, 200, 260, 62);
  ASSERT_EQ(key_of(0).key, 57);
  const std::vector<float> before = d->content.analysis.f0_track;
  ASSERT_TRUE(set_syllable_key(*d, 0, 60).done);
  EXPECT_EQ(key_of(0).key, 60);
  EXPECT_EQ(key_of(0).vsq_key, 60);
  EXPECT_EQ(key_of(1).key, 62);
  const std::vector<float>& after = d->content.analysis.f0_track;
  for (int f = 0; f < kFrames; ++f) {
    const float was = before[static_cast<size_t>(f)];
    const float now = after[static_cast<size_t>(f)];
    if (f >= 100 && f < 200 && was > 0) {
      EXPECT_NEAR(now / was, std::exp2(3.0 / 12), 1e-6) << f;
    } else {
      EXPECT_EQ(now, was) << f;
    }
  }
  // An octave down and a semitone up, from the key it has.
  ASSERT_TRUE(step_syllable_key(*d, 0, -12).done);
  EXPECT_EQ(key_of(0).key, 48);
  ASSERT_TRUE(step_syllable_key(*d, 0, 1).done);
  EXPECT_EQ(key_of(0).key, 49);
  // Asked for the key it has, nothing moves.
  const std::vector<float> kept = d->content.analysis.f0_track;
  ASSERT_TRUE(set_syllable_key(*d, 0, 49).done);
  EXPECT_EQ(d->content.analysis.f0_track, kept);
}

// Over many syllables with vibratos and targets across the range, the key set is the key written,
// also where frames lie on the edge between two semitones.
TEST_F(NoteEdits, EveryKeyOfTheRangeIsWrittenAsSet) {
  std::mt19937 random(27);
  std::uniform_int_distribution<int32_t> keys(kLowestSettableKey, kHighestSettableKey);
  std::uniform_real_distribution<double> cents(0, 60);
  for (int round = 0; round < 150; ++round) {
    const int32_t sung = keys(random);
    const int32_t wanted = keys(random);
    const int32_t first = 20 * (round % 100);
    sing(round % 100, first, first + 20, sung, cents(random), 3 + round % 5);
    SCOPED_TRACE(::testing::Message() << "from " << sung << " to " << wanted);
    ASSERT_TRUE(set_syllable_key(*d, round % 100, wanted).done);
    EXPECT_EQ(key_of(round % 100).key, wanted);
    EXPECT_EQ(key_of(round % 100).vsq_key, wanted);
  }
}

// 339.286346 Hz lies just below the middle of E4 and F4 and counts as E4; a semitone higher the
// rounding of the product puts it just above the middle of F4 and F#4. The key is still the one
// asked for: the F0 moves a cent less.
TEST_F(NoteEdits, ASyllableHeldOnTheEdgeOfTwoSemitonesStillGetsTheKeyAskedFor) {
  for (int32_t f = 100; f < 150; ++f)
    d->content.analysis.f0_track[static_cast<size_t>(f)] = 339.286346f;
  Syllable s;
  s.start_frame = 100;
  s.end_frame = 150;
  d->content.syllables.put(0, s);
  ASSERT_EQ(key_of(0).key, 64);
  const float naive = static_cast<float>(339.286346f * std::exp2(1.0 / 12));
  ASSERT_EQ(key_and_cents(naive).key, 66);
  ASSERT_TRUE(set_syllable_key(*d, 0, 65).done);
  EXPECT_EQ(key_of(0).key, 65);
  EXPECT_EQ(key_of(0).vsq_key, 65);
}

TEST_F(NoteEdits, KeysOutsideTheRangeAndUnvoicedSyllablesAreRefusedWithTheirMessages) {
  sing(0, 100, 200, 57);
  sing(1, 300, 320, 60, 0, 1);  // every frame unvoiced
  const std::vector<float> before = d->content.analysis.f0_track;
  struct Case {
    int entry;
    int32_t key;
    std::string message;  // empty: refused without one
  };
  const Case cases[] = {
      {0, kLowestSettableKey - 1, "A1には設定できません\n\n設定できる音の高さはA#1からD7までです"},
      {0, kHighestSettableKey + 1,
       "D#7には設定できません\n\n設定できる音の高さはA#1からD7までです"},
      {1, 62,
       "この音節には有声のフレームがないため、音の高さを変えられません\n\n"
       "前の音節の音の高さで書き出されます"},
      {5, 60, ""},  // a free entry
      {-1, 60, ""},
  };
  for (const Case& c : cases) {
    const Result r = set_syllable_key(*d, c.entry, c.key);
    EXPECT_FALSE(r.done) << c.key;
    const auto boxes = testing::boxes(r);
    EXPECT_EQ(boxes.empty() ? "" : boxes[0].text, c.message) << c.key;
  }
  EXPECT_EQ(d->content.analysis.f0_track, before);
  EXPECT_EQ(kLowestSettableKey, 34);
  EXPECT_EQ(kHighestSettableKey, 98);
}

// Through the edit session each key change is one step, and undo gives back the F0 bit for bit.
TEST(NoteEditSteps, OneStepEachUndoneExactly) {
  testing::FakePorts fakes;
  EditSession session(fakes.ports());
  ASSERT_TRUE(session
                  .open([](VoiceDocument& d) {
                    d.content.analysis.frame_count = 300;
                    d.content.analysis.frame_period = 0.01f;
                    d.content.analysis.f0_track.assign(300, 0.0f);
                    d.content.analysis.volume_track.assign(300, 30);
                    for (int f = 100; f < 200; ++f) {
                      d.content.analysis.f0_track[static_cast<size_t>(f)] = 219.0f + f % 3;
                    }
                    Syllable s;
                    s.start_frame = 100;
                    s.end_frame = 200;
                    d.content.syllables.put(0, s);
                    return Result::ok();
                  })
                  .done);
  const Content before = session.document()->content;
  Target target;
  target.syllable = 0;
  target.key = 62;
  EXPECT_TRUE(session.apply(kSetNote, target).changed);
  EXPECT_TRUE(session.apply(kOctaveUp, target).changed);
  EXPECT_EQ(session.undo_name(), "音符升高八度");
  EXPECT_EQ(syllable_keys(*session.document())[0].key, 74);
  ASSERT_TRUE(session.undo());
  EXPECT_EQ(session.undo_name(), "改变音符");
  ASSERT_TRUE(session.undo());
  EXPECT_TRUE(session.document()->content == before);
  EXPECT_EQ(kSetNote.refresh, Refresh::f0);
}

}  // namespace
}  // namespace tavlenor
