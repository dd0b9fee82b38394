#include "auto/morae.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tavlenor {
namespace {

std::vector<std::string> texts(const MoraSplit& split) {
  std::vector<std::string> out;
  for (const Mora& m : split.morae) out.push_back(m.text);
  return out;
}

using Texts = std::vector<std::string>;

TEST(SplitMorae, KanaSplitIntoMorae) {
  struct Case {
    const char* text;
    Texts morae;
  };
  const Case cases[] = {
      {"かえるのうた", {"か", "え", "る", "の", "う", "た"}},
      {"きゃりーしゅ", {"きゃ", "り", "い", "しゅ"}},  // small kana join, ー holds the vowel
      {"ふぁいぇうぃ", {"ふぁ", "いぇ", "うぃ"}},
      {"かった", {"か", "っ", "た"}},  // っ a mora of its own
      {"きょーー", {"きょ", "お", "お"}},
      {"んーまんが", {"ん", "ん", "ま", "ん", "が"}},          // ん and が stay two
      {"カエルノウタ", {"か", "え", "る", "の", "う", "た"}},  // katakana
      {"シャッフル", {"しゃ", "っ", "ふ", "る"}},
      {"ラーメン", {"ら", "あ", "め", "ん"}},
      {"か え\nる\r\n　の\tう", {"か", "え", "る", "の", "う"}},  // blanks and breaks ignored
      {"き ゃ", {"きゃ"}},                                        // even between the two
      {"\xEF\xBB\xBF\u3042", {"あ"}},                             // a byte order mark
      {"ぁ", {"ぁ"}},                                             // small vowel at the start
      {"", {}},
      {" \n ", {}},
  };
  for (const Case& c : cases) {
    const MoraSplit split = split_morae(c.text);
    EXPECT_FALSE(split.refusal) << c.text << ": " << split.refusal->reason;
    EXPECT_EQ(texts(split), c.morae) << c.text;
  }
}

TEST(SplitMorae, EachMoraCarriesItsShiftJisLyricAndPosition) {
  const MoraSplit split = split_morae("か\nきゃー");
  ASSERT_EQ(split.morae.size(), 3u);
  EXPECT_EQ(split.morae[0].lyric, "\x82\xA9");
  EXPECT_EQ(split.morae[1].lyric, "\x82\xAB\x82\xE1");
  EXPECT_EQ(split.morae[2].lyric, "\x82\xA0");
  EXPECT_EQ(split.morae[0].position, 1);
  EXPECT_EQ(split.morae[1].position, 3);
  EXPECT_EQ(split.morae[2].position, 5);
}

TEST(SplitMorae, LinesBlanksAndJapanesePunctuationStartPhrases) {
  const MoraSplit split = split_morae("かえる、のう。た\nがき こえ\r\n\nて");
  ASSERT_FALSE(split.refusal);
  std::string starts;
  for (const Mora& m : split.morae) starts += m.phrase_start ? '|' : '.';
  // か え る | の う | た | が き | こ え | て
  EXPECT_EQ(starts, "|..|.||.|.|");
  EXPECT_EQ(split.morae[0].phoneme, "k a");
  EXPECT_EQ(split.morae[3].position, 5);  // the comma counts as a character
}

TEST(SplitMorae, RefusesWhatNoSyllableCanSingWithItsPosition) {
  struct Case {
    const char* text;
    int position;
    const char* refused;
  };
  const Case cases[] = {
      {"かきゎ", 2, "きゎ"},  // no such row
      {"あいゃ", 2, "いゃ"},
      {"あゔ", 2, "ゔ"},  // no Shift-JIS form
      {"かa", 2, "a"},    // not kana
      // Katakana whose hiragana the table lacks, named as typed, never as the ゔ looked up.
      {"ヴァ", 1, "ヴァ"},
      {"カヴ", 2, "ヴ"},
      {"ヴぁ", 1, "ヴぁ"},
      {"あヵ", 2, "ヵ"},
      {"かな漢字", 3, "漢"},
      {"ーか", 1, "ー"},  // nothing to hold
      {"かっー", 3, "ー"},
      {"ゃ", 1, "ゃ"},              // small kana with nothing before it
      {"あ\nい\nう\nゕ", 7, "ゕ"},  // line breaks count as characters
      {"あ\xE3\x81", 2, ""},        // cut UTF-8
      {"あ\xFF", 2, ""},
      {"\xC0\xAF", 1, ""},          // overlong
      {"\xEF\xBB\xBFかa", 2, "a"},  // a byte order mark is not counted
  };
  for (const Case& c : cases) {
    const MoraSplit split = split_morae(c.text);
    ASSERT_TRUE(split.refusal) << c.text;
    EXPECT_EQ(split.refusal->position, c.position) << c.text;
    EXPECT_EQ(split.refusal->text, c.refused) << c.text;
    EXPECT_FALSE(split.refusal->reason.empty());
    EXPECT_TRUE(split.morae.empty()) << c.text;
  }
}

// One syllable's lyric typed into a box: the rule of the morae, for exactly one mora of the table.
TEST(SyllableLyric, OneKanaOfTheTableInHiraganaOrKatakana) {
  struct Case {
    const char* typed;
    std::optional<std::string> lyric;  // Shift-JIS
  };
  const Case cases[] = {
      {"か", "\x82\xA9"},
      {"カ", "\x82\xA9"},  // katakana kept as the same hiragana
      {"きゃ", "\x82\xAB\x82\xE1"},
      {"キャ", "\x82\xAB\x82\xE1"},
      {"んにゃ", "\x82\xF1\x82\xC9\x82\xE1"},  // one row although three kana
      {"", ""},                                // no lyric yet
      {"abc", std::nullopt},
      {"漢", std::nullopt},
      {"ヴ", std::nullopt},
      {"ヴぁ", std::nullopt},
      {"ゔ", std::nullopt},
      {"か ", std::nullopt},
      {"かな", std::nullopt},  // two morae
      {"かー", std::nullopt},
      {"\xE3\x81", std::nullopt},  // cut UTF-8
  };
  for (const Case& c : cases) EXPECT_EQ(syllable_lyric(c.typed), c.lyric) << c.typed;
}

}  // namespace
}  // namespace tavlenor
