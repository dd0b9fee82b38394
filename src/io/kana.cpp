#include "io/kana.h"

#include <cstring>

namespace tavlenor {
namespace {

// The value list that follows the fixed field of a lyric line: vowels take "0,0", the syllabic
// nasal "64,0", every other row "64,0,0".
const char* value_list(int row) {
  if (row <= 9) return "0,0";
  if (row == 55) return "64,0";
  return "64,0,0";
}

}  // namespace

std::optional<KanaMatch> kana_lookup(const VoiceDocument& document, const char* lyric) {
  return kana_lookup(document.phoneme_table, lyric);
}

std::optional<KanaMatch> kana_lookup(const PhonemeTable& table, const char* lyric) {
  if (lyric == nullptr) return std::nullopt;
  for (int row = 0; row < kPhonemeRows; ++row) {
    const PhonemeRow& entry = table[row];
    // Every kana is terminated within its field, so comparing the field's width compares the
    // whole lyric, terminator included: no prefix ever matches.
    if (std::strncmp(lyric, entry.kana, sizeof entry.kana) == 0) {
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
