#include "core/document.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "support/document_fixture.h"

namespace tavlenor {
namespace {

using testing::FakePorts;

TEST(RoundHalfAway, DecidesOnTheFirstDecimal) {
  struct Case {
    double x;
    int32_t expected;
  };
  for (const Case& c : {Case{12.5, 13}, Case{12.49, 12}, Case{-0.5, -1}, Case{0.04, 0},
                        Case{2.5, 3}, Case{-2.5, -3}, Case{-2.4, -2}, Case{0, 0}}) {
    EXPECT_EQ(round_half_away(c.x), c.expected) << c.x;
  }
}

TEST(RoundHalfAway, StaysDefinedFarOutside) {
  EXPECT_EQ(round_half_away(1e12), INT32_MAX);
  EXPECT_EQ(round_half_away(-1e12), INT32_MIN);
  EXPECT_EQ(round_half_away(std::nan("")), 0);
}

TEST(TimeToFrame, UsesTheSinglePrecisionQuotient) {
  const FrameClock ten_ms;
  EXPECT_EQ(ten_ms.frame_at(1.0f), 100);
  EXPECT_EQ(ten_ms.frame_at(0.004f), 0);
  EXPECT_EQ(ten_ms.frame_at(0.005f), 1);
  EXPECT_EQ(ten_ms.frame_at(1.005f), 101);
  EXPECT_EQ(ten_ms.frame_at(1.995f), 200);
  EXPECT_EQ(ten_ms.frame_at(-0.3f), -30);
  EXPECT_EQ(ten_ms.seconds(150), 1.5f);
  EXPECT_EQ(ten_ms.seconds(1), 0.01f);
}

TEST(SetupDocument, PreparesAFreshDocument) {
  FakePorts fakes;
  auto document = fakes.started_document();
  int free_entries = 0;
  for (const Syllable& s : document->syllables) {
    if (s.start_frame == -1 && s.end_frame == 0 && s.lyric[0] == 0) ++free_entries;
  }
  EXPECT_EQ(free_entries, kSyllableCapacity);
  EXPECT_EQ(document->selected_syllable, -1);
  EXPECT_NEAR(document->inv_ln2, 1.442695f, 1e-6);
  EXPECT_EQ(document->inv_ln2, 1.0f / std::log(2.0f));
  EXPECT_TRUE(document->has_perf_counter);
  EXPECT_FLOAT_EQ(document->seconds_per_count, 1e-6f);
  EXPECT_EQ(document->surfaces.waveform.width(), 755);
  EXPECT_EQ(document->surfaces.f0_scale.width(), 26);
  EXPECT_EQ(document->surfaces.volume.height(), 91);
  EXPECT_EQ(document->surfaces.selection_mask.pixel(753, 129), (platform::Rgb{200, 200, 100}));
  EXPECT_EQ(std::strcmp(document->phoneme_table[10].kana, "\x82\xA9"), 0);
  EXPECT_EQ(std::strcmp(document->phoneme_table[10].phoneme, "k a"), 0);
  EXPECT_EQ(std::strcmp(document->phoneme_table[32].phoneme, "p\\ M"), 0);
  EXPECT_EQ(std::strcmp(document->phoneme_table[116].phoneme, "p\\' a"), 0);
  EXPECT_TRUE(fakes.dialogs.messages.empty());
  EXPECT_EQ(frame_count(*document), 0);
}

TEST(SetupDocument, WithoutPerformanceCounterUsesMilliseconds) {
  FakePorts fakes;
  testing::ManualClock millisecond_clock(false);
  VoiceDocument document;
  ASSERT_TRUE(setup_document(document, {&fakes.dialogs, &fakes.sound, &millisecond_clock}));
  EXPECT_FALSE(document.has_perf_counter);
  EXPECT_EQ(document.seconds_per_count, 0.001f);
}

TEST(SetupDocument, ReportsSoundDeviceFailures) {
  struct Case {
    bool open_fails, cooperative_fails;
    const char* message;
  };
  for (const Case& c :
       {Case{true, false, "DirectSoundが生成できません\nDirectSoundの使用が不可能です"},
        Case{false, true, "DirectSoundの協調に失敗しました"}}) {
    FakePorts fakes;
    fakes.sound.open_fails = c.open_fails;
    fakes.sound.cooperative_level_fails = c.cooperative_fails;
    VoiceDocument document;
    EXPECT_FALSE(setup_document(document, fakes.ports()));
    ASSERT_EQ(fakes.dialogs.messages.size(), 1u);
    EXPECT_EQ(fakes.dialogs.messages[0].text, c.message);
    EXPECT_EQ(fakes.dialogs.messages[0].caption, "");
    EXPECT_EQ(fakes.dialogs.messages[0].owner, platform::Owner::none);
  }
}

TEST(VoiceDocument, DestroyingAnEmptyOrHalfBuiltDocumentReleasesOnlyWhatExists) {
  { VoiceDocument never_set_up; }
  FakePorts fakes;
  auto document = fakes.started_document();
  stop_playback(*document);  // nothing plays: harmless
  stop_playback(*document);
  document.reset();
  SUCCEED();
}

}  // namespace
}  // namespace tavlenor
