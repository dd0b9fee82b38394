#include "auto/lyric_fill.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace tavlenor {
namespace {

// A table with syllables at the given start frames (in table order), lyrics as given.
SyllableTable table_of(const std::vector<std::pair<int, const char*>>& syllables) {
  SyllableTable table;
  for (size_t i = 0; i < syllables.size(); ++i) {
    Syllable s;
    s.start_frame = syllables[i].first;
    s.end_frame = syllables[i].first + 5;
    std::strcpy(s.lyric, syllables[i].second);
    table.put(static_cast<int32_t>(i), s);
  }
  return table;
}

std::vector<Mora> morae(const char* text) { return split_morae(text).morae; }

constexpr const char* kA = "\x82\xA0";   // あ
constexpr const char* kI = "\x82\xA2";   // い
constexpr const char* kU = "\x82\xA4";   // う
constexpr const char* kKa = "\x82\xA9";  // か

TEST(LyricFill, OneMoraPerSyllableInTimeOrder) {
  // Table order differs from time order.
  SyllableTable table = table_of({{30, ""}, {10, ""}, {20, ""}});
  const LyricFill fill = plan_lyric_fill(table, morae("あいう"), -1);
  EXPECT_EQ(fill.leftover_morae, 0);
  EXPECT_EQ(fill.kept_lyrics + fill.left_without, 0);
  apply_lyric_fill(table, fill);
  EXPECT_STREQ(table[1].lyric, kA);
  EXPECT_STREQ(table[2].lyric, kI);
  EXPECT_STREQ(table[0].lyric, kU);
}

TEST(LyricFill, StartsAtTheFirstSyllableWithoutALyricOrAtTheChosenOne) {
  SyllableTable table = table_of({{10, "x"}, {20, ""}, {30, "y"}, {40, ""}});
  SyllableTable first_free = table;
  apply_lyric_fill(first_free, plan_lyric_fill(first_free, morae("あい"), -1));
  EXPECT_STREQ(first_free[0].lyric, "x");  // before the start: kept
  EXPECT_STREQ(first_free[1].lyric, kA);
  EXPECT_STREQ(first_free[2].lyric, kI);  // from the start on: replaced
  EXPECT_STREQ(first_free[3].lyric, "");
  SyllableTable chosen = table;
  const LyricFill fill = plan_lyric_fill(chosen, morae("かあいう"), 0);
  apply_lyric_fill(chosen, fill);
  EXPECT_STREQ(chosen[0].lyric, kKa);
  EXPECT_STREQ(chosen[1].lyric, kA);
  EXPECT_STREQ(chosen[3].lyric, kU);
  // A free entry as the start counts as no choice.
  EXPECT_EQ(plan_lyric_fill(table, morae("あ"), 500).assignments.front().syllable, 1);
}

TEST(LyricFill, CountsLeftoverMoraeAndSyllablesLeftWithout) {
  const SyllableTable table = table_of({{10, ""}, {20, ""}});
  const LyricFill more = plan_lyric_fill(table, morae("あいうか"), -1);
  EXPECT_EQ(more.assignments.size(), 2u);
  EXPECT_EQ(more.leftover_morae, 2);
  const LyricFill fewer = plan_lyric_fill(table, morae("あ"), -1);
  EXPECT_EQ(fewer.assignments.size(), 1u);
  EXPECT_EQ(fewer.kept_lyrics, 0);
  EXPECT_EQ(fewer.left_without, 1);
  // Those that had a lyric keep it; those that had none stay without one.
  const LyricFill mixed = plan_lyric_fill(
      table_of({{10, "x"}, {20, ""}, {30, "y"}, {40, ""}, {50, ""}}), morae("あ"), 0);
  EXPECT_EQ(mixed.assignments.size(), 1u);
  EXPECT_EQ(mixed.kept_lyrics, 1);
  EXPECT_EQ(mixed.left_without, 3);
  // No syllable without a lyric: every mora is left over.
  const LyricFill none = plan_lyric_fill(table_of({{10, "x"}}), morae("あい"), -1);
  EXPECT_TRUE(none.assignments.empty());
  EXPECT_EQ(none.leftover_morae, 2);
}

}  // namespace
}  // namespace tavlenor
