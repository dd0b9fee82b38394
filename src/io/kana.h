#pragma once
// Looking up a lyric in the kana-to-phoneme table.

#include <optional>

#include "core/document.h"

namespace tavlenor {

struct KanaMatch {
  int row = 0;
  const char* kana = nullptr;     // the row's Shift-JIS kana
  const char* phoneme = nullptr;  // e.g. "k a"
  const char* values = nullptr;   // the value list: "0,0", "64,0" or "64,0,0"
};

// Exact, byte-for-byte match of the whole NUL-terminated lyric; the first matching row wins.
std::optional<KanaMatch> kana_lookup(const VoiceDocument& document, const char* lyric);
// The same lookup in a table of one's own (e.g. one filled by fill_phoneme_table).
std::optional<KanaMatch> kana_lookup(const PhonemeTable& table, const char* lyric);

}  // namespace tavlenor
