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
  EXPECT_EQ(time_to_frame(1.0f), 100);
  EXPECT_EQ(time_to_frame(0.004f), 0);
  EXPECT_EQ(time_to_frame(0.005f), 1);
  EXPECT_EQ(time_to_frame(1.005f), 101);
  EXPECT_EQ(time_to_frame(1.995f), 200);
  EXPECT_EQ(time_to_frame(-0.3f), -30);
  EXPECT_EQ(frame_to_seconds(150), 1.5f);
  EXPECT_EQ(frame_to_seconds(1), 0.01f);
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
  EXPECT_EQ(document->content.analysis.f0_floor, 100.0f);
  EXPECT_EQ(document->content.analysis.f0_ceiling, 800.0f);
  EXPECT_EQ(document->content.analysis.frame_period, 0.01f);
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
