#include "core/document.h"
#include "core/numeric.h"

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

// The frame clock at the common rates. `exact` marks the rates whose step is exactly 10 ms.
struct RateCase {
  int32_t rate;
  int32_t step;
  bool exact;
};
constexpr RateCase kRates[] = {{8000, 80, true},    {11025, 110, false}, {16000, 160, true},
                               {22050, 220, false}, {32000, 320, true},  {44100, 441, true},
                               {48000, 480, true},  {88200, 882, true},  {96000, 960, true}};

TEST(FrameClock, FollowsTheTrackersStepAtEveryRate) {
  const pitch::PitchParams defaults;
  for (const RateCase& c : kRates) {
    const FrameClock clock(defaults, c.rate);
    const pitch::AnalysisConstants tracker = pitch::derive_constants(defaults, c.rate);
    EXPECT_EQ(clock.step(), c.step) << c.rate;
    EXPECT_EQ(clock.step(), tracker.step) << c.rate;
    EXPECT_EQ(clock.rate(), c.rate);
    EXPECT_EQ(clock.interval(), tracker.frame_seconds) << c.rate;
    EXPECT_EQ(clock.interval(), static_cast<float>(c.step / static_cast<double>(c.rate)));
    EXPECT_EQ(clock.ten_milliseconds(), c.exact) << c.rate;
    EXPECT_EQ(clock.interval() == 0.01f, c.exact) << c.rate;
  }
  EXPECT_NEAR(FrameClock(defaults, 22050).interval(), 0.0099773f, 1e-7f);
}

// Where the step is exact the clock reproduces the 10 ms rules bit for bit: frame x 0.01f, and
// round_half_away of the single-precision quotient t / 0.01f.
TEST(FrameClock, ExactStepsGiveTheTenMillisecondRulesBitForBit) {
  const pitch::PitchParams defaults;
  for (const RateCase& c : kRates) {
    if (!c.exact) continue;
    const FrameClock clock(defaults, c.rate);
    for (int32_t f = -1000; f < 400000; f += 7) {
      ASSERT_EQ(clock.seconds(f), static_cast<float>(f) * 0.01f) << c.rate << " frame " << f;
    }
    for (int32_t f : {1118481, 1118482, 20000000, INT32_MAX}) {
      ASSERT_EQ(clock.seconds(f), static_cast<float>(f) * 0.01f) << c.rate << " frame " << f;
    }
    for (int32_t i = 0; i < 1000000; ++i) {  // -5 s to about 70 minutes
      const float t = -5.0f + static_cast<float>(i) * 0.00421f;
      ASSERT_EQ(clock.frame_at(t), round_half_away(t / 0.01f)) << c.rate << " at " << t;
    }
    for (float t : {0.005f, 1.005f, 1.995f, -0.005f, 1e7f}) {
      ASSERT_EQ(clock.frame_at(t), round_half_away(t / 0.01f)) << c.rate << " at " << t;
    }
  }
}

TEST(FrameClock, At22050HzFramesAre220Samples) {
  const FrameClock clock(pitch::PitchParams{}, 22050);
  // Four minutes in, a 10 ms grid would be 0.55 s late; the clock stays on the samples.
  const int32_t frame = clock.frame_at(240.0f);
  EXPECT_EQ(frame, 24055);
  EXPECT_NEAR(clock.seconds(frame), 240.0, 0.005);
  EXPECT_NEAR(static_cast<double>(frame) * 220 / 22050, 240.0, 0.005);
  EXPECT_EQ(clock.frame_at(clock.seconds(24055)), 24055);
  EXPECT_EQ(FrameClock(pitch::PitchParams{}, 11025).frame_at(240.0f), 24055);
}

TEST(FrameClock, WithoutARateOrPeriodFramesAreTenMilliseconds) {
  EXPECT_EQ(FrameClock{}.interval(), 0.01f);
  EXPECT_EQ(FrameClock{}.step(), 1);
  EXPECT_EQ(FrameClock{}.rate(), 100);
  pitch::PitchParams params;
  EXPECT_TRUE(FrameClock(params, 0).ten_milliseconds());
  EXPECT_TRUE(FrameClock(params, -22050).ten_milliseconds());
  for (float period : {0.0f, -0.01f, std::nanf(""), INFINITY, 1e30f}) {
    params.frame_period = period;
    EXPECT_TRUE(FrameClock(params, 22050).ten_milliseconds()) << period;
  }
  params.frame_period = 1e-6f;  // shorter than a sample: one sample per frame
  EXPECT_EQ(FrameClock(params, 8000).step(), 1);
  EXPECT_EQ(FrameClock(params, 8000).interval(), 1.0f / 8000);
}

TEST(FrameClock, ADocumentCountsInItsTrackersFramesAtItsSignalsRate) {
  FakePorts fakes;
  auto document = fakes.started_document();
  document->recording.signal.sample_rate = 22050;
  EXPECT_TRUE(frame_clock(*document).ten_milliseconds());  // no analysis yet
  testing::default_limits(document->content.analysis);
  EXPECT_EQ(frame_clock(*document).step(), 220);
  EXPECT_EQ(time_to_frame(*document, 240.0f), 24055);
  EXPECT_EQ(frame_to_seconds(*document, 24055),
            FrameClock(pitch::PitchParams{}, 22050).seconds(24055));
  document->content.analysis.frame_period = 0.02f;
  EXPECT_EQ(frame_clock(*document).step(), 441);
  document->recording.signal.sample_rate = 16000;
  EXPECT_EQ(frame_clock(*document).interval(), 0.02f);
}

TEST(VoiceDocument, AFreshDocumentHoldsNothing) {
  FakePorts fakes;
  auto document = fakes.started_document();
  int free_entries = 0;
  for (const Syllable& s : document->content.syllables) {
    if (s.start_frame == -1 && s.end_frame == 0 && s.lyric[0] == 0) ++free_entries;
  }
  EXPECT_EQ(free_entries, kSyllableCapacity);
  EXPECT_EQ(document->content.syllables.first_free(), 0);
  EXPECT_EQ(document->content.syllables.occupied_count(), 0);
  EXPECT_FALSE(Syllable{}.occupied());  // a default entry is a free one
  EXPECT_TRUE(fakes.dialogs.messages.empty());
  EXPECT_EQ(frame_count(*document), 0);
  EXPECT_EQ(document->content.analysis, Analysis{});  // no analysis: no limits, no period
  EXPECT_EQ(document->content.analysis.frame_period, 0.0f);
  EXPECT_TRUE(frame_clock(*document).ten_milliseconds());
}

TEST(SyllableTable, FreeingAndPuttingEntries) {
  SyllableTable table;
  Syllable s;
  s.start_frame = 10;
  s.end_frame = 20;
  std::memcpy(s.lyric, "\x82\xa0", 2);
  table.put(3, s);
  EXPECT_EQ(table.first_free(), 0);
  EXPECT_EQ(table.occupied_count(), 1);
  EXPECT_EQ(table[3], s);
  table.free_entry(3);
  EXPECT_EQ(table[3], Syllable{});
  table.free_entry(-1);  // nothing selected: harmless
  table.free_entry(kSyllableCapacity);
  EXPECT_EQ(table, SyllableTable{});
}

TEST(Content, CopiesCompareEqualAndEveryPartCounts) {
  FakePorts fakes;
  auto document = fakes.started_document();
  Content& c = document->content;
  std::memcpy(c.wave_path, "/a.wav", 7);
  c.analysis.frame_count = 3;
  c.analysis.f0_track = {0.0f, 220.0f, 0.0f};
  c.analysis.volume_track = {0, 40, 0};
  Syllable s;
  s.start_frame = 0;
  s.end_frame = 2;
  c.syllables.put(0, s);

  const Content snapshot = c;
  EXPECT_EQ(snapshot, c);
  Content other = snapshot;
  other.analysis.f0_track[1] = 440.0f;
  EXPECT_NE(other, snapshot);
  other = snapshot;
  other.syllables.set_end(0, 1);
  EXPECT_NE(other, snapshot);
  other = snapshot;
  other.wave_path[1] = 'b';
  EXPECT_NE(other, snapshot);
  other = snapshot;
  other.analysis.f0_floor = 70.0f;
  EXPECT_NE(other, snapshot);
}

}  // namespace
}  // namespace tavlenor
