#include "io/kana.h"

#include <cstring>

namespace tavlenor {
namespace {

// Row numbers matter (they choose the value list), so rows that repeat an earlier kana stay in
// place even though a lookup never reaches them.
constexpr PhonemeRow kRows[kPhonemeRows] = {
    {"\x82\xA0", "a"},                     //   0 あ
    {"\x82\xA2", "i"},                     //   1 い
    {"\x82\xA4", "M"},                     //   2 う
    {"\x82\xA6", "e"},                     //   3 え
    {"\x82\xA8", "o"},                     //   4 お
    {"\x82\x9F", "a"},                     //   5 ぁ
    {"\x82\xA1", "i"},                     //   6 ぃ
    {"\x82\xA3", "M"},                     //   7 ぅ
    {"\x82\xA5", "e"},                     //   8 ぇ
    {"\x82\xA7", "o"},                     //   9 ぉ
    {"\x82\xA9", "k a"},                   //  10 か
    {"\x82\xAB", "k' i"},                  //  11 き
    {"\x82\xAD", "k M"},                   //  12 く
    {"\x82\xAF", "k e"},                   //  13 け
    {"\x82\xB1", "k o"},                   //  14 こ
    {"\x82\xB3", "s a"},                   //  15 さ
    {"\x82\xB5", "S i"},                   //  16 し
    {"\x82\xB7", "s M"},                   //  17 す
    {"\x82\xB9", "s e"},                   //  18 せ
    {"\x82\xBB", "s o"},                   //  19 そ
    {"\x82\xBD", "t a"},                   //  20 た
    {"\x82\xBF", "tS i"},                  //  21 ち
    {"\x82\xC2", "ts M"},                  //  22 つ
    {"\x82\xC4", "t e"},                   //  23 て
    {"\x82\xC6", "t o"},                   //  24 と
    {"\x82\xC8", "n a"},                   //  25 な
    {"\x82\xC9", "J i"},                   //  26 に
    {"\x82\xCA", "n M"},                   //  27 ぬ
    {"\x82\xCB", "n e"},                   //  28 ね
    {"\x82\xCC", "n o"},                   //  29 の
    {"\x82\xCD", "h a"},                   //  30 は
    {"\x82\xD0", "C i"},                   //  31 ひ
    {"\x82\xD3", "p\\ M"},                 //  32 ふ
    {"\x82\xD6", "h e"},                   //  33 へ
    {"\x82\xD9", "h o"},                   //  34 ほ
    {"\x82\xDC", "m a"},                   //  35 ま
    {"\x82\xDD", "m' i"},                  //  36 み
    {"\x82\xDE", "m M"},                   //  37 む
    {"\x82\xDF", "m e"},                   //  38 め
    {"\x82\xE0", "m o"},                   //  39 も
    {"\x82\xE2", "j a"},                   //  40 や
    {"\x82\xE4", "j M"},                   //  41 ゆ
    {"\x82\xA2\x82\xA5", "j e"},           //  42 いぇ
    {"\x82\xE6", "j o"},                   //  43 よ
    {"\x82\xE7", "4 a"},                   //  44 ら
    {"\x82\xE8", "4' i"},                  //  45 り
    {"\x82\xE9", "4 M"},                   //  46 る
    {"\x82\xEA", "4 e"},                   //  47 れ
    {"\x82\xEB", "4 o"},                   //  48 ろ
    {"\x82\xED", "w a"},                   //  49 わ
    {"\x82\xEE", "w i"},                   //  50 ゐ
    {"\x82\xEF", "w e"},                   //  51 ゑ
    {"\x82\xF0", "o"},                     //  52 を
    {"\x82\xA4\x82\xA1", "w i"},           //  53 うぃ
    {"\x82\xA4\x82\xA5", "w e"},           //  54 うぇ
    {"\x82\xF1", "n"},                     //  55 ん
    {"\x82\xF1\x82\xAA", "N a"},           //  56 んが
    {"\x82\xF1\x82\xAC", "N i"},           //  57 んぎ
    {"\x82\xF1\x82\xAE", "N M"},           //  58 んぐ
    {"\x82\xF1\x82\xB0", "N e"},           //  59 んげ
    {"\x82\xF1\x82\xB2", "N o"},           //  60 んご
    {"\x82\xF1\x82\xC9\x82\xE1", "N' a"},  //  61 んにゃ
    {"\x82\xF1\x82\xC9\x82\xA1", "N' i"},  //  62 んにぃ
    {"\x82\xF1\x82\xC9\x82\xE3", "N' M"},  //  63 んにゅ
    {"\x82\xF1\x82\xC9\x82\xA5", "N' e"},  //  64 んにぇ
    {"\x82\xF1\x82\xC9\x82\xE5", "N' o"},  //  65 んにょ
    {"\x82\xAA", "g a"},                   //  66 が
    {"\x82\xAC", "g' i"},                  //  67 ぎ
    {"\x82\xAE", "g M"},                   //  68 ぐ
    {"\x82\xB0", "g e"},                   //  69 げ
    {"\x82\xB2", "g o"},                   //  70 ご
    {"\x82\xB4", "dz a"},                  //  71 ざ
    {"\x82\xB6", "dZ i"},                  //  72 じ
    {"\x82\xB8", "dz M"},                  //  73 ず
    {"\x82\xBA", "dz e"},                  //  74 ぜ
    {"\x82\xBC", "dz o"},                  //  75 ぞ
    {"\x82\xBE", "d a"},                   //  76 だ
    {"\x82\xC0", "dZ i"},                  //  77 ぢ
    {"\x82\xC3", "dz M"},                  //  78 づ
    {"\x82\xC5", "d e"},                   //  79 で
    {"\x82\xC7", "d o"},                   //  80 ど
    {"\x82\xCE", "b a"},                   //  81 ば
    {"\x82\xD1", "b' i"},                  //  82 び
    {"\x82\xD4", "b M"},                   //  83 ぶ
    {"\x82\xD7", "b e"},                   //  84 べ
    {"\x82\xDA", "b o"},                   //  85 ぼ
    {"\x82\xCF", "p a"},                   //  86 ぱ
    {"\x82\xD2", "p' i"},                  //  87 ぴ
    {"\x82\xD5", "p M"},                   //  88 ぷ
    {"\x82\xD8", "p e"},                   //  89 ぺ
    {"\x82\xDB", "p o"},                   //  90 ぽ
    {"\x82\xAB\x82\xE1", "k' a"},          //  91 きゃ
    {"\x82\xAB\x82\xA1", "k' i"},          //  92 きぃ
    {"\x82\xAB\x82\xE3", "k' M"},          //  93 きゅ
    {"\x82\xAB\x82\xA5", "k' e"},          //  94 きぇ
    {"\x82\xAB\x82\xE5", "k' o"},          //  95 きょ
    {"\x82\xB5\x82\xE1", "S a"},           //  96 しゃ
    {"\x82\xB5\x82\xA1", "S i"},           //  97 しぃ
    {"\x82\xB5\x82\xE3", "S M"},           //  98 しゅ
    {"\x82\xB5\x82\xA5", "S e"},           //  99 しぇ
    {"\x82\xB5\x82\xE5", "S o"},           // 100 しょ
    {"\x82\xBF\x82\xE1", "tS a"},          // 101 ちゃ
    {"\x82\xBF\x82\xA1", "tS i"},          // 102 ちぃ
    {"\x82\xBF\x82\xE3", "tS M"},          // 103 ちゅ
    {"\x82\xBF\x82\xA5", "tS e"},          // 104 ちぇ
    {"\x82\xBF\x82\xE5", "tS o"},          // 105 ちょ
    {"\x82\xC9\x82\xE1", "J a"},           // 106 にゃ
    {"\x82\xC9\x82\xA1", "J i"},           // 107 にぃ
    {"\x82\xC9\x82\xE3", "J M"},           // 108 にゅ
    {"\x82\xC9\x82\xA5", "J e"},           // 109 にぇ
    {"\x82\xC9\x82\xE5", "J o"},           // 110 にょ
    {"\x82\xD0\x82\xE1", "C a"},           // 111 ひゃ
    {"\x82\xD0\x82\xA1", "C i"},           // 112 ひぃ
    {"\x82\xD0\x82\xE3", "C M"},           // 113 ひゅ
    {"\x82\xD0\x82\xA5", "C e"},           // 114 ひぇ
    {"\x82\xD0\x82\xE5", "C o"},           // 115 ひょ
    {"\x82\xD3\x82\xE1", "p\\' a"},        // 116 ふゃ
    {"\x82\xD3\x82\xA1", "p\\' i"},        // 117 ふぃ
    {"\x82\xD3\x82\xE3", "p\\' M"},        // 118 ふゅ
    {"\x82\xD3\x82\xA5", "p\\' e"},        // 119 ふぇ
    {"\x82\xD3\x82\xE5", "p\\' o"},        // 120 ふょ
    {"\x82\xDD\x82\xE1", "m' a"},          // 121 みゃ
    {"\x82\xDD\x82\xA1", "m' i"},          // 122 みぃ
    {"\x82\xDD\x82\xE3", "m' M"},          // 123 みゅ
    {"\x82\xDD\x82\xA5", "m' e"},          // 124 みぇ
    {"\x82\xDD\x82\xE5", "m' o"},          // 125 みょ
    {"\x82\xE8\x82\xE1", "4' a"},          // 126 りゃ
    {"\x82\xE8\x82\xA1", "4' i"},          // 127 りぃ
    {"\x82\xE8\x82\xE3", "4' M"},          // 128 りゅ
    {"\x82\xE8\x82\xA5", "4' e"},          // 129 りぇ
    {"\x82\xE8\x82\xE5", "4' o"},          // 130 りょ
    {"\x82\xAC\x82\xE1", "g' a"},          // 131 ぎゃ
    {"\x82\xAC\x82\xA1", "g' i"},          // 132 ぎぃ
    {"\x82\xAC\x82\xE3", "g' M"},          // 133 ぎゅ
    {"\x82\xAC\x82\xA5", "g' e"},          // 134 ぎぇ
    {"\x82\xAC\x82\xE5", "g' o"},          // 135 ぎょ
    {"\x82\xB6\x82\xE1", "Z a"},           // 136 じゃ
    {"\x82\xB6\x82\xA1", "Z i"},           // 137 じぃ
    {"\x82\xB6\x82\xE3", "Z M"},           // 138 じゅ
    {"\x82\xB6\x82\xA5", "Z e"},           // 139 じぇ
    {"\x82\xB6\x82\xE5", "Z o"},           // 140 じょ
    {"\x82\xB6\x82\xE1", "dZ a"},          // 141 じゃ
    {"\x82\xB6\x82\xA1", "dZ i"},          // 142 じぃ
    {"\x82\xB6\x82\xE3", "dZ M"},          // 143 じゅ
    {"\x82\xB6\x82\xA5", "dZ e"},          // 144 じぇ
    {"\x82\xB6\x82\xE5", "dZ o"},          // 145 じょ
    {"\x82\xC0\x82\xE1", "dZ a"},          // 146 ぢゃ
    {"\x82\xC0\x82\xA1", "dZ i"},          // 147 ぢぃ
    {"\x82\xC0\x82\xE3", "dZ M"},          // 148 ぢゅ
    {"\x82\xC0\x82\xA5", "dZ e"},          // 149 ぢぇ
    {"\x82\xC0\x82\xE5", "dZ o"},          // 150 ぢょ
    {"\x82\xD1\x82\xE1", "b' a"},          // 151 びゃ
    {"\x82\xD1\x82\xA1", "b' i"},          // 152 びぃ
    {"\x82\xD1\x82\xE3", "b' M"},          // 153 びゅ
    {"\x82\xD1\x82\xA5", "b' e"},          // 154 びぇ
    {"\x82\xD1\x82\xE5", "b' o"},          // 155 びょ
    {"\x82\xD2\x82\xE1", "p' a"},          // 156 ぴゃ
    {"\x82\xD2\x82\xA1", "p' i"},          // 157 ぴぃ
    {"\x82\xD2\x82\xE3", "p' M"},          // 158 ぴゅ
    {"\x82\xD2\x82\xA5", "p' e"},          // 159 ぴぇ
    {"\x82\xD2\x82\xE5", "p' o"},          // 160 ぴょ
    {"\x82\xD3\x82\x9F", "p\\ a"},         // 161 ふぁ
    {"\x82\xD3\x82\xA1", "p\\ i"},         // 162 ふぃ
    {"\x82\xD3\x82\xA3", "p\\ M"},         // 163 ふぅ
    {"\x82\xD3\x82\xA5", "p\\ e"},         // 164 ふぇ
    {"\x82\xD3\x82\xA7", "p\\ o"},         // 165 ふぉ
    {"\x82\xC4\x82\xE1", "t' a"},          // 166 てゃ
    {"\x82\xC4\x82\xA1", "t' i"},          // 167 てぃ
    {"\x82\xC4\x82\xE3", "t' M"},          // 168 てゅ
    {"\x82\xC4\x82\xA5", "t' e"},          // 169 てぇ
    {"\x82\xC4\x82\xE5", "t' o"},          // 170 てょ
    {"\x82\xC5\x82\xE1", "d' a"},          // 171 でゃ
    {"\x82\xC5\x82\xA1", "d' i"},          // 172 でぃ
    {"\x82\xC5\x82\xE3", "d' M"},          // 173 でゅ
    {"\x82\xC5\x82\xA5", "d' e"},          // 174 でぇ
    {"\x82\xC5\x82\xE5", "d' o"},          // 175 でょ
    {"\x82\xC1", "tS M"},                  // 176 っ
    {"\x82\xB7\x82\xA1", "s i"},           // 177 すぃ
    {"\x82\xB8\x82\xA1", "dz i"},          // 178 ずぃ
    {"\x82\xC6\x82\xA3", "t M"},           // 179 とぅ
    {"\x82\xC7\x82\xA3", "d M"},           // 180 どぅ
};

// The value list that follows the fixed field of a lyric line: vowels take "0,0", the syllabic
// nasal "64,0", every other row "64,0,0".
const char* value_list(int row) {
  if (row <= 9) return "0,0";
  if (row == 55) return "64,0";
  return "64,0,0";
}

}  // namespace

const PhonemeRow& phoneme_row(int row) { return kRows[row]; }

std::optional<KanaMatch> kana_lookup(const char* lyric) {
  if (lyric == nullptr) return std::nullopt;
  for (int row = 0; row < kPhonemeRows; ++row) {
    const PhonemeRow& entry = kRows[row];
    // Every kana is shorter than a lyric field, so comparing the field's width compares the
    // whole lyric, terminator included: no prefix ever matches.
    if (std::strncmp(lyric, entry.kana, kLyricBytes) == 0) {
      KanaMatch match;
      match.row = row;
      match.kana = entry.kana;
      match.phoneme = entry.phoneme;
      match.values = value_list(row);
      return match;
    }
  }
  return std::nullopt;
}

}  // namespace tavlenor
