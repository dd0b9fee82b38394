// The edit session: opening, one named step per change, steps made of many changes, the saved
// content; and what the automatic steps tell in their results (which the window and the CLI
// show each in their own way).

#include "edit/session.h"

#include <gtest/gtest.h>

#include <string>

#include "core/lyric.h"
#include "core/wave.h"
#include "edit/operations.h"
#include "platform/cp932.h"
#include "support/document_fixture.h"
#include "support/result_texts.h"
#include "support/temp_dir.h"
#include "support/wave_builder.h"

namespace tavlenor::testing {
namespace {

constexpr int kFrames = 200;

// A document of 2 s of 10 ms frames without a file behind it: voiced at 220 Hz over frames
// 20..179 with volume 40, one syllable over frames 30..50.
Result fill(VoiceDocument& d) {
  Analysis& a = d.content.analysis;
  a.frame_count = kFrames;
  default_limits(a);
  a.f0_track.assign(kFrames, 0.0f);
  a.volume_track.assign(kFrames, 0);
  for (int f = 20; f < 180; ++f) {
    a.f0_track[static_cast<size_t>(f)] = 220.0f;
    a.volume_track[static_cast<size_t>(f)] = 40;
  }
  Syllable s;
  s.start_frame = 30;
  s.end_frame = 50;
  d.content.syllables.put(0, s);
  return Result::ok();
}

class Session : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(session.open(fill)); }
  const Content& content() const { return session.document()->content; }

  FakePorts fakes;
  EditSession session{fakes.ports()};
};

TEST(SessionOpen, AFailedLoadKeepsTheOpenDocumentAndADoneOneHasNothingToUndo) {
  FakePorts fakes;
  EditSession session(fakes.ports());
  const auto refuse = [](VoiceDocument&) { return Result::failed(MessageId::not_a_project); };
  // Without a document a failed load leaves none.
  EXPECT_FALSE(session.open(refuse));
  EXPECT_EQ(session.document(), nullptr);
  ASSERT_TRUE(session.open(fill));
  // The open document, edited, stays as it is with its history.
  Target selection;
  selection.start = 0.3f;
  selection.end = 0.6f;
  ASSERT_TRUE(session.apply(kDoubleF0, selection).changed);
  const VoiceDocument* open = session.document();
  const Content edited = open->content;
  const Result refused = session.open(refuse);
  EXPECT_FALSE(refused);
  EXPECT_EQ(refused.message(), MessageId::not_a_project);
  EXPECT_EQ(session.document(), open);
  EXPECT_EQ(session.document()->content, edited);
  EXPECT_TRUE(session.modified());
  EXPECT_TRUE(session.can_undo());
  ASSERT_TRUE(session.open(fill));
  EXPECT_NE(session.document(), nullptr);
  EXPECT_FALSE(session.modified());
  EXPECT_FALSE(session.can_undo());
  EXPECT_TRUE(fakes.dialogs.messages.empty());  // the session shows nothing
}

TEST_F(Session, AChangeIsOneStepNamedAfterItsOperation) {
  Target selection;
  selection.start = 0.3f;
  selection.end = 0.6f;
  const Applied doubled = session.apply(kDoubleF0, selection);
  EXPECT_TRUE(doubled.result);
  EXPECT_TRUE(doubled.changed);
  EXPECT_EQ(content().analysis.f0_track[40], 440.0f);
  EXPECT_TRUE(session.modified());
  EXPECT_EQ(session.undo_name(), "F0→*2");
  ASSERT_TRUE(session.undo());
  EXPECT_EQ(content().analysis.f0_track[40], 220.0f);
  EXPECT_FALSE(session.modified());
  EXPECT_EQ(session.redo_name(), "F0→*2");
  ASSERT_TRUE(session.redo());
  EXPECT_EQ(content().analysis.f0_track[40], 440.0f);
  EXPECT_FALSE(session.redo());
}

// An operation without what it needs does nothing and tells nothing; one that changes nothing
// (refused, or with nothing to act on) makes no step.
TEST_F(Session, WithoutItsNeedOrWithoutAChangeThereIsNoStep) {
  Target nothing_selected;
  EXPECT_FALSE(session.apply(kZeroF0, nothing_selected).result);
  EXPECT_FALSE(session.apply(kDeleteSyllable, nothing_selected).result);
  Target overlapping;
  overlapping.start = 0.35f;
  overlapping.end = 0.45f;
  overlapping.text = "か";
  const Applied refused = session.apply(kRegisterSyllable, overlapping);
  EXPECT_FALSE(refused.result);
  EXPECT_FALSE(refused.changed);
  EXPECT_EQ(texts(refused.result), std::vector<std::string>{"すでにある音節と重なります"});
  EXPECT_FALSE(session.can_undo());
  EXPECT_FALSE(session.modified());
}

TEST_F(Session, RegisteringSelectsTheNewSyllableAndDeletingLetsItGo) {
  Target target;
  target.start = 1.0f;
  target.end = 1.2f;
  target.text = "か";
  ASSERT_TRUE(session.apply(kRegisterSyllable, target).changed);
  ASSERT_GE(target.syllable, 1);
  EXPECT_EQ(std::string(content().syllables[static_cast<size_t>(target.syllable)].lyric),
            *platform::utf8_to_cp932("か"));
  target.text = "ゔ";  // no Shift-JIS form: refused with the lyric box's message
  target.start = 1.5f;
  target.end = 1.6f;
  EXPECT_EQ(session.apply(kRegisterSyllable, target).result.message(),
            MessageId::lyric_box_not_shift_jis);
  const int registered = target.syllable;
  ASSERT_TRUE(session.apply(kDeleteSyllable, target).changed);
  EXPECT_EQ(target.syllable, -1);
  EXPECT_FALSE(content().syllables[static_cast<size_t>(registered)].occupied());
}

// A drag: many moves of an edge, one step; nothing is undone while it runs.
TEST_F(Session, ManyApplicationsInAnOpenStepMakeOneStep) {
  session.begin_step();
  Target edge;
  edge.syllable = 0;
  for (int frame = 51; frame <= 60; ++frame) {
    edge.frame = frame;
    EXPECT_TRUE(session.apply(kMoveSyllableEnd, edge).changed);
    EXPECT_FALSE(session.undo());
  }
  EXPECT_FALSE(session.can_undo());
  EXPECT_TRUE(session.end_step(kMoveSyllableEnd));
  EXPECT_EQ(content().syllables[0].end_frame, 60);
  EXPECT_EQ(session.undo_name(), "移动音节边界");
  ASSERT_TRUE(session.undo());
  EXPECT_EQ(content().syllables[0].end_frame, 50);
  EXPECT_FALSE(session.can_undo());
  // A step without a change leaves no trace.
  session.begin_step();
  EXPECT_FALSE(session.end_step(kMoveSyllableEnd));
  EXPECT_FALSE(session.can_undo());
}

TEST(SessionSave, SavingMakesTheContentTheSavedOneAndARecoveredOneIsUnsaved) {
  TempDir dir;
  const std::string wave = dir.write("take.wav", wave_bytes(WaveSpec{}.with_sample_rate(8000),
                                                            pcm16(std::vector<int16_t>(16000))));
  FakePorts fakes;
  EditSession session(fakes.ports());
  ASSERT_TRUE(session.open([&wave](VoiceDocument& d) {
    if (Result loaded = load_wave(d, wave.c_str()); !loaded) return loaded;
    return fill(d);
  }));
  Target selection;
  selection.start = 0.3f;
  selection.end = 0.6f;
  ASSERT_TRUE(session.apply(kZeroVolume, selection).changed);
  ASSERT_TRUE(session.modified());
  // A save that fails keeps the work modified; one that is done makes it the saved content.
  EXPECT_FALSE(session.save(dir.file("no/such/folder/p.tvl").c_str()));
  EXPECT_TRUE(session.modified());
  ASSERT_TRUE(session.save(dir.file("p.tvl").c_str()));
  EXPECT_FALSE(session.modified());
  EXPECT_TRUE(session.can_undo());  // saving keeps the history
  // Work restored from a recovery file is in no file of its own.
  session.mark_unsaved();
  EXPECT_TRUE(session.modified());
}

// The automatic steps: what they did is in the result, for the window's boxes and title and the
// CLI's lines alike.
TEST_F(Session, SegmentingTellsWhatItAddedAndThenThatNothingIsLeft) {
  Target everything;
  const Applied first = session.apply(kSegmentAutomatically, everything);
  ASSERT_TRUE(first.result);
  ASSERT_TRUE(first.changed);
  ASSERT_EQ(first.result.message(), MessageId::syllables_added);
  EXPECT_EQ(first.result.messages.front().number, content().syllables.occupied_count() - 1);
  EXPECT_TRUE(texts(first.result).empty());  // no box: the status line says it
  EXPECT_FALSE(status_note(first.result).empty());
  const Applied again = session.apply(kSegmentAutomatically, everything);
  EXPECT_TRUE(again.result);  // done, with nothing to do
  EXPECT_FALSE(again.changed);
  EXPECT_EQ(again.result.message(), MessageId::nothing_to_segment);
  EXPECT_EQ(texts(again.result).size(), 1u);
  EXPECT_EQ(session.undo_name(), "自动分割");
}

TEST_F(Session, FillingRefusesAnUnknownMoraWithWhereAndWhy) {
  Target kana;
  kana.text = "か くゎ";
  const Applied refused = session.apply(kFillLyrics, kana);
  EXPECT_FALSE(refused.result);
  EXPECT_FALSE(refused.changed);
  ASSERT_EQ(refused.result.messages.size(), 1u);
  const Message& m = refused.result.messages.front();
  EXPECT_EQ(m.id, MessageId::unknown_mora);
  EXPECT_EQ(m.number, 3);
  EXPECT_EQ(m.detail, "くゎ");
  EXPECT_FALSE(m.reason.empty());
  EXPECT_EQ(texts(refused.result),
            std::vector<std::string>{"3文字目の「くゎ」は歌詞にできません\n\n歌詞は入りません"});
  kana.text = "か";
  const Applied filled = session.apply(kFillLyrics, kana);
  EXPECT_TRUE(filled.changed);
  EXPECT_EQ(filled.result.message(), MessageId::syllables_filled);
  EXPECT_EQ(session.undo_name(), "填入歌词");
}

}  // namespace
}  // namespace tavlenor::testing
