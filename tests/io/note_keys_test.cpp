// The keys as the window names, reads and shows them, and each syllable's key taken from the
// exporters themselves.

#include "io/note_keys.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "io/smf.h"
#include "io/vsq.h"
#include "support/built_document.h"

namespace tavlenor {
namespace {

TEST(KeyNames, MiddleCIsC4AndSharpsNameTheBlackKeys) {
  const struct {
    int32_t key;
    const char* name;
  } cases[] = {{60, "C4"}, {61, "C#4"}, {69, "A4"}, {33, "A1"},  {34, "A#1"}, {98, "D7"},
               {71, "B4"}, {72, "C5"},  {0, "C-1"}, {11, "B-1"}, {127, "G9"}};
  for (const auto& c : cases) {
    EXPECT_EQ(key_name(c.key), c.name);
    EXPECT_EQ(parse_key(c.name), c.key) << c.name;
  }
}

TEST(KeyNames, TypedKeysByNameOrNumber) {
  const struct {
    const char* text;
    std::optional<int32_t> key;
  } cases[] = {
      {"c4", 60},          {"Db4", 61}, {"d#4", 63},  {"Cb4", 59}, {"B#3", 60},
      {"60", 60},          {"0", 0},    {"127", 127}, {"128", {}}, {"-1", {}},
      {"H4", {}},          {"C", {}},   {"C44", {}},  {"C#", {}},  {"", {}},
      {"C4 ", {}},         {"6O", {}},  {"Cb-1", {}}, {"G9", 127}, {"G#9", {}},
      {"99999999999", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_key(c.text), c.key) << c.text;
}

TEST(KeyAndCents, TheKeyIsTheNoteBinAFrameCountsIn) {
  EXPECT_EQ(key_and_cents(440.0f).key, 69);
  EXPECT_EQ(key_and_cents(440.0f).cents, 0);
  EXPECT_EQ(key_and_cents(key_hz(60) * std::exp2f(0.3f / 12)).key, 60);
  EXPECT_EQ(key_and_cents(key_hz(60) * std::exp2f(0.3f / 12)).cents, 30);
  EXPECT_EQ(key_and_cents(key_hz(60) * std::exp2f(-0.45f / 12)).cents, -45);
  EXPECT_EQ(key_and_cents(key_hz(60) * std::exp2f(0.6f / 12)).key, 61);
  EXPECT_EQ(key_and_cents(key_hz(60) * std::exp2f(0.6f / 12)).cents, -40);
  EXPECT_FLOAT_EQ(key_hz(69), 440.0f);
  EXPECT_FLOAT_EQ(key_hz(57), 220.0f);
}

// The keys the window shows are the exporters' own: the SMF's, and the VSQ's where a note above
// its range takes the one before it; free entries have none.
TEST(SyllableKeys, AreTheExportersKeys) {
  testing::FakePorts fakes;
  auto d = testing::document_with_tracks(fakes, 400, 100, 0.0004f);
  d->content.analysis.f0_track.assign(400, 0.0f);
  const auto sing = [&](int entry, int32_t first, int32_t end, float hz) {
    for (int32_t f = first; f < end; ++f) d->content.analysis.f0_track[static_cast<size_t>(f)] = hz;
    Syllable s;
    s.start_frame = first;
    s.end_frame = end;
    d->content.syllables.put(entry, s);
  };
  sing(4, 10, 50, 220.0f);
  sing(1, 60, 90, key_hz(100));  // E7: above the VSQ's highest note
  sing(2, 100, 120, 0.0f);       // unvoiced: the note before it
  const std::vector<SyllableKey> keys = syllable_keys(*d);
  ASSERT_EQ(keys.size(), static_cast<size_t>(kSyllableCapacity));
  const Notes smf = smf_notes(*d);
  const Notes vsq = vsq_notes(*d);
  for (int entry : {4, 1, 2}) {
    EXPECT_EQ(keys[static_cast<size_t>(entry)].key, note_key(smf[static_cast<size_t>(entry)]));
    EXPECT_EQ(keys[static_cast<size_t>(entry)].vsq_key, note_key(vsq[static_cast<size_t>(entry)]));
  }
  EXPECT_EQ(keys[4].key, 57);
  EXPECT_EQ(keys[1].key, 100);
  EXPECT_EQ(keys[1].vsq_key, 57);
  EXPECT_EQ(keys[2].key, 100);
  EXPECT_EQ(keys[0].key, 0);
}

}  // namespace
}  // namespace tavlenor
