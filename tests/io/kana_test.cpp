/*
 * Checks the kana lookup against a hand-written copy of the table it searches. One test compares
 * the document's phoneme_table with that copy row by row. Others send lyrics through kana_lookup,
 * which takes CP932 bytes and either matches one whole kana or finds nothing. Several kana stand
 * in two rows, and the rule checked throughout is that the lower row wins. Lyrics typed as UTF-8
 * pass through platform::utf8_to_cp932 first, so the expectations about characters also rest on
 * that conversion.
 */
#include "io/kana.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/cp932.h"
#include "support/document_fixture.h"

namespace tavlenor {
namespace {

// One expected row, as constant text. The array below is sized by kPhonemeRows: too many
// initialisers would not compile, but too few would leave zeroed rows at the end, whose null
// pointers the loops would then hand to std::string. A change in the number of rows therefore has
// to be made here as well.
struct ExpectedRow {
  // The index into phoneme_table, written out instead of taken from the position in the array. A
  // number typed twice would check one row twice and leave another unchecked.
  int row;
  // The same kana in readable form. EveryRowHoldsItsKanaAndPhonemes converts it and compares it
  // with the bytes in the next field, so the two spellings can't drift apart.
  const char* kana_utf8;
  // Hex escapes keep these bytes independent of the encoding of the source file. Two bytes make
  // one kana, so きゃ takes four and んにゃ takes six.
  const char* kana_cp932;
  const char* phoneme;
  // A comma-separated list that is one longer than the phoneme list: "a" goes with "0,0", "n" with
  // "64,0" and "k a" with "64,0,0". Row 52 (を) is the exception, with the single phoneme "o" and
  // three values.
  const char* values;
};

// The whole table as the synthesizer expects it, row by row.
constexpr ExpectedRow kExpected[kPhonemeRows] = {
    {0, "あ", "\x82\xA0", "a", "0,0"},
    {1, "い", "\x82\xA2", "i", "0,0"},
    {2, "う", "\x82\xA4", "M", "0,0"},
    {3, "え", "\x82\xA6", "e", "0,0"},
    {4, "お", "\x82\xA8", "o", "0,0"},
    {5, "ぁ", "\x82\x9F", "a", "0,0"},
    {6, "ぃ", "\x82\xA1", "i", "0,0"},
    {7, "ぅ", "\x82\xA3", "M", "0,0"},
    {8, "ぇ", "\x82\xA5", "e", "0,0"},
    {9, "ぉ", "\x82\xA7", "o", "0,0"},
    {10, "か", "\x82\xA9", "k a", "64,0,0"},
    {11, "き", "\x82\xAB", "k' i", "64,0,0"},
    {12, "く", "\x82\xAD", "k M", "64,0,0"},
    {13, "け", "\x82\xAF", "k e", "64,0,0"},
    {14, "こ", "\x82\xB1", "k o", "64,0,0"},
    {15, "さ", "\x82\xB3", "s a", "64,0,0"},
    {16, "し", "\x82\xB5", "S i", "64,0,0"},
    {17, "す", "\x82\xB7", "s M", "64,0,0"},
    {18, "せ", "\x82\xB9", "s e", "64,0,0"},
    {19, "そ", "\x82\xBB", "s o", "64,0,0"},
    {20, "た", "\x82\xBD", "t a", "64,0,0"},
    {21, "ち", "\x82\xBF", "tS i", "64,0,0"},
    {22, "つ", "\x82\xC2", "ts M", "64,0,0"},
    {23, "て", "\x82\xC4", "t e", "64,0,0"},
    {24, "と", "\x82\xC6", "t o", "64,0,0"},
    {25, "な", "\x82\xC8", "n a", "64,0,0"},
    {26, "に", "\x82\xC9", "J i", "64,0,0"},
    {27, "ぬ", "\x82\xCA", "n M", "64,0,0"},
    {28, "ね", "\x82\xCB", "n e", "64,0,0"},
    {29, "の", "\x82\xCC", "n o", "64,0,0"},
    {30, "は", "\x82\xCD", "h a", "64,0,0"},
    {31, "ひ", "\x82\xD0", "C i", "64,0,0"},
    {32, "ふ", "\x82\xD3", "p\\ M", "64,0,0"},
    {33, "へ", "\x82\xD6", "h e", "64,0,0"},
    {34, "ほ", "\x82\xD9", "h o", "64,0,0"},
    {35, "ま", "\x82\xDC", "m a", "64,0,0"},
    {36, "み", "\x82\xDD", "m' i", "64,0,0"},
    {37, "む", "\x82\xDE", "m M", "64,0,0"},
    {38, "め", "\x82\xDF", "m e", "64,0,0"},
    {39, "も", "\x82\xE0", "m o", "64,0,0"},
    {40, "や", "\x82\xE2", "j a", "64,0,0"},
    {41, "ゆ", "\x82\xE4", "j M", "64,0,0"},
    {42, "いぇ", "\x82\xA2\x82\xA5", "j e", "64,0,0"},
    {43, "よ", "\x82\xE6", "j o", "64,0,0"},
    {44, "ら", "\x82\xE7", "4 a", "64,0,0"},
    {45, "り", "\x82\xE8", "4' i", "64,0,0"},
    {46, "る", "\x82\xE9", "4 M", "64,0,0"},
    {47, "れ", "\x82\xEA", "4 e", "64,0,0"},
    {48, "ろ", "\x82\xEB", "4 o", "64,0,0"},
    {49, "わ", "\x82\xED", "w a", "64,0,0"},
    {50, "ゐ", "\x82\xEE", "w i", "64,0,0"},
    {51, "ゑ", "\x82\xEF", "w e", "64,0,0"},
    {52, "を", "\x82\xF0", "o", "64,0,0"},
    {53, "うぃ", "\x82\xA4\x82\xA1", "w i", "64,0,0"},
    {54, "うぇ", "\x82\xA4\x82\xA5", "w e", "64,0,0"},
    {55, "ん", "\x82\xF1", "n", "64,0"},
    {56, "んが", "\x82\xF1\x82\xAA", "N a", "64,0,0"},
    {57, "んぎ", "\x82\xF1\x82\xAC", "N i", "64,0,0"},
    {58, "んぐ", "\x82\xF1\x82\xAE", "N M", "64,0,0"},
    {59, "んげ", "\x82\xF1\x82\xB0", "N e", "64,0,0"},
    {60, "んご", "\x82\xF1\x82\xB2", "N o", "64,0,0"},
    {61, "んにゃ", "\x82\xF1\x82\xC9\x82\xE1", "N' a", "64,0,0"},
    {62, "んにぃ", "\x82\xF1\x82\xC9\x82\xA1", "N' i", "64,0,0"},
    {63, "んにゅ", "\x82\xF1\x82\xC9\x82\xE3", "N' M", "64,0,0"},
    {64, "んにぇ", "\x82\xF1\x82\xC9\x82\xA5", "N' e", "64,0,0"},
    {65, "んにょ", "\x82\xF1\x82\xC9\x82\xE5", "N' o", "64,0,0"},
    {66, "が", "\x82\xAA", "g a", "64,0,0"},
    {67, "ぎ", "\x82\xAC", "g' i", "64,0,0"},
    {68, "ぐ", "\x82\xAE", "g M", "64,0,0"},
    {69, "げ", "\x82\xB0", "g e", "64,0,0"},
    {70, "ご", "\x82\xB2", "g o", "64,0,0"},
    {71, "ざ", "\x82\xB4", "dz a", "64,0,0"},
    {72, "じ", "\x82\xB6", "dZ i", "64,0,0"},
    {73, "ず", "\x82\xB8", "dz M", "64,0,0"},
    {74, "ぜ", "\x82\xBA", "dz e", "64,0,0"},
    {75, "ぞ", "\x82\xBC", "dz o", "64,0,0"},
    {76, "だ", "\x82\xBE", "d a", "64,0,0"},
    {77, "ぢ", "\x82\xC0", "dZ i", "64,0,0"},
    {78, "づ", "\x82\xC3", "dz M", "64,0,0"},
    {79, "で", "\x82\xC5", "d e", "64,0,0"},
    {80, "ど", "\x82\xC7", "d o", "64,0,0"},
    {81, "ば", "\x82\xCE", "b a", "64,0,0"},
    {82, "び", "\x82\xD1", "b' i", "64,0,0"},
    {83, "ぶ", "\x82\xD4", "b M", "64,0,0"},
    {84, "べ", "\x82\xD7", "b e", "64,0,0"},
    {85, "ぼ", "\x82\xDA", "b o", "64,0,0"},
    {86, "ぱ", "\x82\xCF", "p a", "64,0,0"},
    {87, "ぴ", "\x82\xD2", "p' i", "64,0,0"},
    {88, "ぷ", "\x82\xD5", "p M", "64,0,0"},
    {89, "ぺ", "\x82\xD8", "p e", "64,0,0"},
    {90, "ぽ", "\x82\xDB", "p o", "64,0,0"},
    {91, "きゃ", "\x82\xAB\x82\xE1", "k' a", "64,0,0"},
    {92, "きぃ", "\x82\xAB\x82\xA1", "k' i", "64,0,0"},
    {93, "きゅ", "\x82\xAB\x82\xE3", "k' M", "64,0,0"},
    {94, "きぇ", "\x82\xAB\x82\xA5", "k' e", "64,0,0"},
    {95, "きょ", "\x82\xAB\x82\xE5", "k' o", "64,0,0"},
    {96, "しゃ", "\x82\xB5\x82\xE1", "S a", "64,0,0"},
    {97, "しぃ", "\x82\xB5\x82\xA1", "S i", "64,0,0"},
    {98, "しゅ", "\x82\xB5\x82\xE3", "S M", "64,0,0"},
    {99, "しぇ", "\x82\xB5\x82\xA5", "S e", "64,0,0"},
    {100, "しょ", "\x82\xB5\x82\xE5", "S o", "64,0,0"},
    {101, "ちゃ", "\x82\xBF\x82\xE1", "tS a", "64,0,0"},
    {102, "ちぃ", "\x82\xBF\x82\xA1", "tS i", "64,0,0"},
    {103, "ちゅ", "\x82\xBF\x82\xE3", "tS M", "64,0,0"},
    {104, "ちぇ", "\x82\xBF\x82\xA5", "tS e", "64,0,0"},
    {105, "ちょ", "\x82\xBF\x82\xE5", "tS o", "64,0,0"},
    {106, "にゃ", "\x82\xC9\x82\xE1", "J a", "64,0,0"},
    {107, "にぃ", "\x82\xC9\x82\xA1", "J i", "64,0,0"},
    {108, "にゅ", "\x82\xC9\x82\xE3", "J M", "64,0,0"},
    {109, "にぇ", "\x82\xC9\x82\xA5", "J e", "64,0,0"},
    {110, "にょ", "\x82\xC9\x82\xE5", "J o", "64,0,0"},
    {111, "ひゃ", "\x82\xD0\x82\xE1", "C a", "64,0,0"},
    {112, "ひぃ", "\x82\xD0\x82\xA1", "C i", "64,0,0"},
    {113, "ひゅ", "\x82\xD0\x82\xE3", "C M", "64,0,0"},
    {114, "ひぇ", "\x82\xD0\x82\xA5", "C e", "64,0,0"},
    {115, "ひょ", "\x82\xD0\x82\xE5", "C o", "64,0,0"},
    {116, "ふゃ", "\x82\xD3\x82\xE1", "p\\' a", "64,0,0"},
    {117, "ふぃ", "\x82\xD3\x82\xA1", "p\\' i", "64,0,0"},
    {118, "ふゅ", "\x82\xD3\x82\xE3", "p\\' M", "64,0,0"},
    {119, "ふぇ", "\x82\xD3\x82\xA5", "p\\' e", "64,0,0"},
    {120, "ふょ", "\x82\xD3\x82\xE5", "p\\' o", "64,0,0"},
    {121, "みゃ", "\x82\xDD\x82\xE1", "m' a", "64,0,0"},
    {122, "みぃ", "\x82\xDD\x82\xA1", "m' i", "64,0,0"},
    {123, "みゅ", "\x82\xDD\x82\xE3", "m' M", "64,0,0"},
    {124, "みぇ", "\x82\xDD\x82\xA5", "m' e", "64,0,0"},
    {125, "みょ", "\x82\xDD\x82\xE5", "m' o", "64,0,0"},
    {126, "りゃ", "\x82\xE8\x82\xE1", "4' a", "64,0,0"},
    {127, "りぃ", "\x82\xE8\x82\xA1", "4' i", "64,0,0"},
    {128, "りゅ", "\x82\xE8\x82\xE3", "4' M", "64,0,0"},
    {129, "りぇ", "\x82\xE8\x82\xA5", "4' e", "64,0,0"},
    {130, "りょ", "\x82\xE8\x82\xE5", "4' o", "64,0,0"},
    {131, "ぎゃ", "\x82\xAC\x82\xE1", "g' a", "64,0,0"},
    {132, "ぎぃ", "\x82\xAC\x82\xA1", "g' i", "64,0,0"},
    {133, "ぎゅ", "\x82\xAC\x82\xE3", "g' M", "64,0,0"},
    {134, "ぎぇ", "\x82\xAC\x82\xA5", "g' e", "64,0,0"},
    {135, "ぎょ", "\x82\xAC\x82\xE5", "g' o", "64,0,0"},
    {136, "じゃ", "\x82\xB6\x82\xE1", "Z a", "64,0,0"},
    {137, "じぃ", "\x82\xB6\x82\xA1", "Z i", "64,0,0"},
    {138, "じゅ", "\x82\xB6\x82\xE3", "Z M", "64,0,0"},
    {139, "じぇ", "\x82\xB6\x82\xA5", "Z e", "64,0,0"},
    {140, "じょ", "\x82\xB6\x82\xE5", "Z o", "64,0,0"},
    {141, "じゃ", "\x82\xB6\x82\xE1", "dZ a", "64,0,0"},
    {142, "じぃ", "\x82\xB6\x82\xA1", "dZ i", "64,0,0"},
    {143, "じゅ", "\x82\xB6\x82\xE3", "dZ M", "64,0,0"},
    {144, "じぇ", "\x82\xB6\x82\xA5", "dZ e", "64,0,0"},
    {145, "じょ", "\x82\xB6\x82\xE5", "dZ o", "64,0,0"},
    {146, "ぢゃ", "\x82\xC0\x82\xE1", "dZ a", "64,0,0"},
    {147, "ぢぃ", "\x82\xC0\x82\xA1", "dZ i", "64,0,0"},
    {148, "ぢゅ", "\x82\xC0\x82\xE3", "dZ M", "64,0,0"},
    {149, "ぢぇ", "\x82\xC0\x82\xA5", "dZ e", "64,0,0"},
    {150, "ぢょ", "\x82\xC0\x82\xE5", "dZ o", "64,0,0"},
    {151, "びゃ", "\x82\xD1\x82\xE1", "b' a", "64,0,0"},
    {152, "びぃ", "\x82\xD1\x82\xA1", "b' i", "64,0,0"},
    {153, "びゅ", "\x82\xD1\x82\xE3", "b' M", "64,0,0"},
    {154, "びぇ", "\x82\xD1\x82\xA5", "b' e", "64,0,0"},
    {155, "びょ", "\x82\xD1\x82\xE5", "b' o", "64,0,0"},
    {156, "ぴゃ", "\x82\xD2\x82\xE1", "p' a", "64,0,0"},
    {157, "ぴぃ", "\x82\xD2\x82\xA1", "p' i", "64,0,0"},
    {158, "ぴゅ", "\x82\xD2\x82\xE3", "p' M", "64,0,0"},
    {159, "ぴぇ", "\x82\xD2\x82\xA5", "p' e", "64,0,0"},
    {160, "ぴょ", "\x82\xD2\x82\xE5", "p' o", "64,0,0"},
    {161, "ふぁ", "\x82\xD3\x82\x9F", "p\\ a", "64,0,0"},
    {162, "ふぃ", "\x82\xD3\x82\xA1", "p\\ i", "64,0,0"},
    {163, "ふぅ", "\x82\xD3\x82\xA3", "p\\ M", "64,0,0"},
    {164, "ふぇ", "\x82\xD3\x82\xA5", "p\\ e", "64,0,0"},
    {165, "ふぉ", "\x82\xD3\x82\xA7", "p\\ o", "64,0,0"},
    {166, "てゃ", "\x82\xC4\x82\xE1", "t' a", "64,0,0"},
    {167, "てぃ", "\x82\xC4\x82\xA1", "t' i", "64,0,0"},
    {168, "てゅ", "\x82\xC4\x82\xE3", "t' M", "64,0,0"},
    {169, "てぇ", "\x82\xC4\x82\xA5", "t' e", "64,0,0"},
    {170, "てょ", "\x82\xC4\x82\xE5", "t' o", "64,0,0"},
    {171, "でゃ", "\x82\xC5\x82\xE1", "d' a", "64,0,0"},
    {172, "でぃ", "\x82\xC5\x82\xA1", "d' i", "64,0,0"},
    {173, "でゅ", "\x82\xC5\x82\xE3", "d' M", "64,0,0"},
    {174, "でぇ", "\x82\xC5\x82\xA5", "d' e", "64,0,0"},
    {175, "でょ", "\x82\xC5\x82\xE5", "d' o", "64,0,0"},
    {176, "っ", "\x82\xC1", "tS M", "64,0,0"},
    {177, "すぃ", "\x82\xB7\x82\xA1", "s i", "64,0,0"},
    {178, "ずぃ", "\x82\xB8\x82\xA1", "dz i", "64,0,0"},
    {179, "とぅ", "\x82\xC6\x82\xA3", "t M", "64,0,0"},
    {180, "どぅ", "\x82\xC7\x82\xA3", "d M", "64,0,0"},
};

// GoogleTest builds a new fixture for every test, so each one looks at a freshly started document.
class KanaTable : public ::testing::Test {
 protected:
  testing::FakePorts fakes;
  // Created from fakes, so it must be declared after it: members are initialised in the order of
  // their declaration and destroyed in reverse, which also lets the fakes outlive the document.
  std::unique_ptr<VoiceDocument> document = fakes.started_document();
};

// Reads the table directly, without kana_lookup. This is the only check that reaches the phonemes
// of the later row of a repeated kana, such as "dZ a" in row 141, because a lookup of じゃ stops at
// row 136.
TEST_F(KanaTable, EveryRowHoldsItsKanaAndPhonemes) {
  for (const ExpectedRow& e : kExpected) {
    const PhonemeRow& row = document->phoneme_table[e.row];
    EXPECT_EQ(platform::utf8_to_cp932(e.kana_utf8), std::string(e.kana_cp932)) << e.row;
    // STREQ compares up to the terminating zero, so a row with the right kana and extra characters
    // after it fails too.
    EXPECT_STREQ(row.kana, e.kana_cp932) << e.row;
    EXPECT_STREQ(row.phoneme, e.phoneme) << e.row;
  }
}

// Looks up the kana of every row, including those that stand in the table twice. For these the
// expected answer is worked out from the expected table itself, so no separate list of repeated
// kana has to be kept.
TEST_F(KanaTable, EveryKanaFindsItsFirstRowWithItsValueList) {
  for (const ExpectedRow& e : kExpected) {
    const auto match = kana_lookup(*document, e.kana_cp932);
    // Stops the test at the first kana that isn't found, because the checks below read through
    // match.
    ASSERT_TRUE(match) << e.row;
    int first = e.row;
    for (int r = 0; r < e.row; ++r) {
      if (std::string(kExpected[r].kana_cp932) == e.kana_cp932) {
        first = r;
        break;
      }
    }
    EXPECT_EQ(match->row, first) << e.row;
    EXPECT_STREQ(match->phoneme, kExpected[first].phoneme) << e.row;
    // The value list isn't compared in the direct test of the table, so this lookup is where each
    // kana's list is checked.
    EXPECT_STREQ(match->values, kExpected[first].values) << e.row;
    // Comparing with e is right for a repeated kana too, since both of its rows hold the same
    // bytes.
    EXPECT_STREQ(match->kana, e.kana_cp932) << e.row;
  }
}

// A lookup with its result spelled out. Unlike the loop over kExpected, these cases name the
// winning row as a literal, so a mistake in the search for the first row can't hide a wrong
// answer.
struct Lookup {
  const char* lyric_utf8;
  int row;
  const char* phoneme;
  const char* values;
};

// Covers the special shapes of the table: a lone vowel, a small vowel, ん with its shorter value
// list, を with one phoneme but three values, the three-kana んにゃ, and じゃ, ふぃ and ふぇ, which each
// stand in two rows.
TEST_F(KanaTable, NamedLookups) {
  const Lookup cases[] = {
      {"か", 10, "k a", "64,0,0"},    {"あ", 0, "a", "0,0"},        {"ん", 55, "n", "64,0"},
      {"じゃ", 136, "Z a", "64,0,0"}, {"ふぃ", 117, "p\\' i", "64,0,0"},
      {"ふぇ", 119, "p\\' e", "64,0,0"}, {"を", 52, "o", "64,0,0"},  {"っ", 176, "tS M", "64,0,0"},
      {"ゐ", 50, "w i", "64,0,0"},    {"ぉ", 9, "o", "0,0"},        {"んにゃ", 61, "N' a", "64,0,0"},
  };
  for (const Lookup& c : cases) {
    // The table holds CP932, so the readable lyric is converted before the lookup. The string is
    // kept in a variable because the lookup is given a pointer into it.
    const std::string lyric = platform::utf8_to_cp932(c.lyric_utf8).value();
    const auto match = kana_lookup(*document, lyric.c_str());
    ASSERT_TRUE(match) << c.lyric_utf8;
    EXPECT_EQ(match->row, c.row) << c.lyric_utf8;
    EXPECT_STREQ(match->phoneme, c.phoneme) << c.lyric_utf8;
    EXPECT_STREQ(match->values, c.values) << c.lyric_utf8;
  }
}

// A lyric has to equal a row's kana from the first byte to the last. "かな" consists of two kana
// that each have a row, "んに" is only the beginning of rows 61 to 65, and "a" is a phoneme and not
// a kana. A space before or after か spoils the match as well, so the lookup doesn't trim.
TEST_F(KanaTable, OnlyTheWholeLyricMatches) {
  for (const char* lyric_utf8 : {"かな", "カ", "", "か ", " か", "んに", "ふ\\", "a"}) {
    const std::string lyric = platform::utf8_to_cp932(lyric_utf8).value();
    EXPECT_FALSE(kana_lookup(*document, lyric.c_str())) << lyric_utf8;
  }
  // A lyric that starts like a longer row (ん of んが) is itself and not the longer row.
  const auto n = kana_lookup(*document, "\x82\xF1");
  ASSERT_TRUE(n);
  EXPECT_EQ(n->row, 55);
  // A null lyric counts as not found, so callers get the same empty result as for an unknown kana.
  EXPECT_FALSE(kana_lookup(*document, nullptr));
}

}  // namespace
}  // namespace tavlenor
