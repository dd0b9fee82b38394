#pragma once
// The kana-to-phoneme table (181 rows) and looking up a lyric in it.

#include <optional>

#include "core/document.h"

namespace tavlenor {

// One row of the table: Shift-JIS kana and ASCII phoneme symbols separated by spaces.
struct PhonemeRow {
  const char* kana;
  const char* phoneme;
};
inline constexpr int kPhonemeRows = 181;

const PhonemeRow& phoneme_row(int row);

struct KanaMatch {
  int row = 0;
  const char* kana = nullptr;     // the row's Shift-JIS kana
  const char* phoneme = nullptr;  // e.g. "k a"
  const char* values = nullptr;   // the value list: "0,0", "64,0" or "64,0,0"
};

// Exact, byte-for-byte match of the whole NUL-terminated lyric; the first matching row wins.
std::optional<KanaMatch> kana_lookup(const char* lyric);

}  // namespace tavlenor
