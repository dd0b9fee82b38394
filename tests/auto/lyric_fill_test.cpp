#include "auto/lyric_fill.h"

#include <gtest/gtest.h>

#include <algorithm>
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
  EXPECT_EQ(plan_lyric_fill(table, morae("あ"), 500).pieces.front().entry, 1);
}

TEST(LyricFill, CountsLeftoverMoraeAndSyllablesLeftWithout) {
  const SyllableTable table = table_of({{10, ""}, {20, ""}});
  const LyricFill more = plan_lyric_fill(table, morae("あいうか"), -1);
  EXPECT_EQ(more.filled, 2);
  EXPECT_EQ(more.leftover_morae, 2);
  const LyricFill fewer = plan_lyric_fill(table, morae("あ"), -1);
  EXPECT_EQ(fewer.filled, 1);
  EXPECT_EQ(fewer.kept_lyrics, 0);
  EXPECT_EQ(fewer.left_without, 1);
  // Those that had a lyric keep it; those that had none stay without one.
  const LyricFill mixed = plan_lyric_fill(
      table_of({{10, "x"}, {20, ""}, {30, "y"}, {40, ""}, {50, ""}}), morae("あ"), 0);
  EXPECT_EQ(mixed.filled, 1);
  EXPECT_EQ(mixed.kept_lyrics, 1);
  EXPECT_EQ(mixed.left_without, 3);
  // No syllable without a lyric: every mora is left over.
  const LyricFill none = plan_lyric_fill(table_of({{10, "x"}}), morae("あい"), -1);
  EXPECT_EQ(none.filled, 0);
  EXPECT_EQ(none.leftover_morae, 2);
}

}  // namespace
}  // namespace tavlenor

namespace tavlenor {
namespace {

// Syllables of 30 frames each, back to back within a phrase, phrases 40 frames apart; the
// evidence as describe_syllables gives it, with a rest before each phrase.
struct Take {
  SyllableTable table;
  std::vector<SyllableEvidence> evidence;
};

Take take_of(const std::vector<int>& phrase_lengths) {
  Take t;
  int32_t at = 10;
  int entry = 0;
  for (int length : phrase_lengths) {
    for (int i = 0; i < length; ++i) {
      t.table.put(entry++, Syllable{at, at + 30, {}});
      SyllableEvidence e;
      e.range = {at, at + 30};
      e.rest_before = i == 0 ? 0.4 : 0.0;
      e.legato_entry = i > 0;
      e.key = 60;
      e.splits = {{at + 15, 0.5}};
      t.evidence.push_back(e);
      at += 30;
    }
    at += 40;
  }
  return t;
}

std::vector<std::string> lyrics_in_time_order(const SyllableTable& table) {
  std::vector<std::pair<int32_t, std::string>> found;
  for (const Syllable& s : table)
    if (s.occupied()) found.push_back({s.start_frame, s.lyric});
  std::sort(found.begin(), found.end());
  std::vector<std::string> out;
  for (const auto& [start, lyric] : found) out.push_back(lyric);
  return out;
}

std::string sjis(const char* utf8) { return split_morae(utf8).morae.front().lyric; }

TEST(LyricAlignment, ARestPutsTheNextPhraseBackInPlace) {
  // The first phrase was sung with one note more than its line has (or the segmentation found
  // one too many); the second line still starts on the second phrase.
  Take t = take_of({4, 3});
  const LyricFill fill = plan_lyric_fill(t.table, morae("あいう\nかきく"), -1, t.evidence);
  apply_lyric_fill(t.table, fill);
  const std::vector<std::string> got = lyrics_in_time_order(t.table);
  ASSERT_EQ(got.size(), 6u);  // the extra note was merged into its neighbour
  EXPECT_EQ(fill.merged, 1);
  EXPECT_EQ(got[3], sjis("か"));
  EXPECT_EQ(got[4], sjis("き"));
  EXPECT_EQ(got[5], sjis("く"));
}

TEST(LyricAlignment, MoreMoraeThanNotesSplitWhereTheRecordingShowsANote) {
  Take t = take_of({3});
  t.evidence[1].splits = {{60, 3.0}, {50, 0.2}};  // the middle syllable holds two notes
  const LyricFill fill = plan_lyric_fill(t.table, morae("あいうえ"), -1, t.evidence);
  EXPECT_EQ(fill.split, 1);
  EXPECT_EQ(fill.leftover_morae, 0);
  apply_lyric_fill(t.table, fill);
  EXPECT_EQ(lyrics_in_time_order(t.table),
            (std::vector<std::string>{sjis("あ"), sjis("い"), sjis("う"), sjis("え")}));
  // The split is at the strongest point: the third syllable starts at frame 60.
  std::vector<int32_t> starts;
  for (const Syllable& s : t.table)
    if (s.occupied()) starts.push_back(s.start_frame);
  std::sort(starts.begin(), starts.end());
  EXPECT_EQ(starts, (std::vector<int32_t>{10, 40, 60, 70}));
}

TEST(LyricAlignment, ALongSyllableIsHalvedWhereItsPiecesAreNotesNotAtASliver) {
  // The second syllable is twice the usual length and the text has a mora more than there are
  // syllables: its strongest point lies near its end, a nearly as strong one in its middle. The
  // split in two takes the middle, where both pieces are of a note's usual length.
  Take t = take_of({4});
  t.table.set_end(1, 100);
  t.table.free_entry(2);
  t.evidence.erase(t.evidence.begin() + 2);
  t.evidence[1].range = {40, 100};
  t.evidence[1].splits = {{86, 2.0}, {70, 1.5}};
  t.evidence[2].legato_entry = true;
  const LyricFill fill = plan_lyric_fill(t.table, morae("あいうえ"), -1, t.evidence);
  EXPECT_EQ(fill.split, 1);
  apply_lyric_fill(t.table, fill);
  std::vector<int32_t> starts;
  for (const Syllable& s : t.table)
    if (s.occupied()) starts.push_back(s.start_frame);
  std::sort(starts.begin(), starts.end());
  EXPECT_EQ(starts, (std::vector<int32_t>{10, 40, 70, 100}));
  EXPECT_EQ(lyrics_in_time_order(t.table),
            (std::vector<std::string>{sjis("あ"), sjis("い"), sjis("う"), sjis("え")}));
}

TEST(LyricAlignment, ConsonantEvidencePlacesTheMissingMora) {
  // Four syllables, a line of five morae: the mora that has no note is the one whose consonant
  // finds no hiss, not whichever comes last.
  Take t = take_of({4});
  for (size_t i : {1u, 3u}) {
    t.evidence[i].legato_entry = false;
    t.evidence[i].hiss_before = true;
  }
  for (SyllableEvidence& e : t.evidence) e.splits.clear();
  const LyricFill fill = plan_lyric_fill(t.table, morae("あかいさう"), -1, t.evidence);
  apply_lyric_fill(t.table, fill);
  EXPECT_EQ(lyrics_in_time_order(t.table),
            (std::vector<std::string>{sjis("あ"), sjis("か"), sjis("い"), sjis("さ")}));
  EXPECT_EQ(fill.leftover_morae, 1);
}

TEST(LyricAlignment, WithoutEvidenceOrWithMatchingCountsNothingIsAdjusted) {
  Take t = take_of({3, 2});
  for (const std::vector<SyllableEvidence>& evidence :
       {std::vector<SyllableEvidence>{}, t.evidence}) {
    const LyricFill fill = plan_lyric_fill(t.table, morae("あいう\nえお"), -1, evidence);
    EXPECT_FALSE(fill.adjusted());
    EXPECT_EQ(fill.filled, 5);
    for (size_t i = 0; i < fill.pieces.size(); ++i)
      EXPECT_EQ(fill.pieces[i].entry, static_cast<int>(i));
  }
}

TEST(LyricAlignment, LongTakesAndTextsOfAnyLengthAlign) {
  // A hundred phrases of nine notes; the first line of the text lacks a mora. The alignment
  // searches a band of its grid, not all syllables x morae: the last phrase still gets its line.
  const char* const kana[] = {"か", "き", "く", "け", "こ", "さ", "し", "す", "せ"};
  Take t = take_of(std::vector<int>(100, 9));
  std::string text;
  for (int line = 0; line < 100; ++line) {
    for (int i = line == 0 ? 1 : 0; i < 9; ++i) text += kana[i];
    text += "\n";
  }
  LyricFill fill = plan_lyric_fill(t.table, morae(text.c_str()), -1, t.evidence);
  EXPECT_EQ(fill.filled + fill.left_without, 900 - fill.merged);
  apply_lyric_fill(t.table, fill);
  const std::vector<std::string> got = lyrics_in_time_order(t.table);
  ASSERT_GE(got.size(), 9u);
  for (size_t i = 0; i < 9; ++i) EXPECT_EQ(got[got.size() - 9 + i], sjis(kana[i])) << i;
  // A text far longer than the take: what the syllables do not take is left over.
  Take short_take = take_of({5});
  std::string long_text;
  for (int i = 0; i < 3000; ++i) long_text += kana[i % 9];
  fill = plan_lyric_fill(short_take.table, morae(long_text.c_str()), -1, short_take.evidence);
  EXPECT_GE(fill.filled, 5);
  EXPECT_EQ(fill.filled + fill.leftover_morae, 3000);
  EXPECT_EQ(fill.pieces.front().lyric, sjis("か"));
  // A text far shorter: the first syllables get it.
  Take long_take = take_of(std::vector<int>(100, 9));
  fill = plan_lyric_fill(long_take.table, morae("かきくけ"), -1, long_take.evidence);
  EXPECT_EQ(fill.filled, 4);
  EXPECT_EQ(fill.left_without, 896);
  EXPECT_EQ(fill.pieces[3].lyric, sjis("け"));
}

TEST(LyricAlignment, ASplitNeedsAFreeEntry) {
  Take t = take_of({3});
  t.evidence[1].splits = {{60, 3.0}};
  for (int32_t i = 3; i < kSyllableCapacity; ++i) t.table.put(i, Syllable{2000 + i, 2001 + i, "x"});
  const LyricFill fill = plan_lyric_fill(t.table, morae("あいうえ"), -1, t.evidence);
  EXPECT_EQ(fill.split, 0);
  EXPECT_EQ(fill.filled, 4);  // the fourth mora goes to the next syllable instead
}

}  // namespace
}  // namespace tavlenor
