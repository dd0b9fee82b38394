#include "auto/morae.h"

#include <utility>

#include "core/lyric.h"
#include "io/kana.h"
#include "platform/cp932.h"

namespace tavlenor {
namespace {

constexpr char32_t kSmallTsu = U'っ';
constexpr char32_t kLongVowel = U'ー';

// The next code point of `text` from `at`, which moves past it; nothing for bytes that are not
// UTF-8 (a stray continuation byte, a cut sequence, an overlong form or a surrogate).
std::optional<char32_t> next_code_point(std::string_view text, size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  int extra = 0;
  char32_t c = 0;
  if (lead < 0x80) {
    c = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    c = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    c = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    c = lead & 0x07;
  } else {
    ++at;
    return std::nullopt;
  }
  ++at;
  for (int i = 0; i < extra; ++i, ++at) {
    // `at` stays on the offending byte, since it was not part of this sequence.
    if (at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80)
      return std::nullopt;
    c = (c << 6) | (static_cast<unsigned char>(text[at]) & 0x3F);
  }
  // Indexed by the number of continuation bytes: the smallest value that needs that length. The
  // bytes C0 80 decode to 0, below 0x80, and are refused as overlong.
  constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
  if (c < kSmallest[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  return c;
}

// Encodes one code point that must already be valid, as surrogates are not checked here. For
// example, あ (U+3042) becomes E3 81 82.
std::string utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// What separates phrases: blanks, line breaks and the Japanese comma and full stop.
bool separates(char32_t c) {
  return c == U' ' || c == U'\t' || c == U'\r' || c == U'\n' || c == U'\v' || c == U'\f' ||
         c == U'\u3000' || c == U'\u3001' || c == U'\u3002';
}

// Katakana as the same hiragana; anything else unchanged.
char32_t as_hiragana(char32_t c) { return c >= U'ァ' && c <= U'ヶ' ? c - 0x60 : c; }

// The upper end ゖ is what ヶ maps to, so every katakana that as_hiragana converts passes; ヷ to ヺ
// are left unconverted and fail.
bool is_hiragana(char32_t c) { return c >= U'ぁ' && c <= U'ゖ'; }

bool joins_before(char32_t c) {
  switch (c) {
    case U'ゃ':
    case U'ゅ':
    case U'ょ':
    case U'ぁ':
    case U'ぃ':
    case U'ぅ':
    case U'ぇ':
    case U'ぉ':
    case U'ゎ':
      return true;
    default:
      return false;
  }
}

// The kana that holds on the vowel of a mora sung as `phoneme` (its last symbol), or 0.
char32_t held_vowel(std::string_view phoneme) {
  // Without a space the whole phoneme is its last symbol; "tS M" yields "M".
  const size_t space = phoneme.rfind(' ');
  const std::string_view last =
      space == std::string_view::npos ? phoneme : phoneme.substr(space + 1);
  if (last == "a") return U'あ';
  if (last == "i") return U'い';
  if (last == "M") return U'う';
  if (last == "e") return U'え';
  if (last == "o") return U'お';
  if (last == "n") return U'ん';
  return 0;
}

struct RawMora {
  std::u32string kana;  // hiragana; empty for a ー
  std::string typed;    // the characters as the text has them (katakana stays katakana), UTF-8
  int position = 0;
  bool joinable = false;  // a single kana that a small one may still join
  bool phrase_start = false;
};

// Builds a fresh split, so morae collected before the refusal are not returned.
MoraSplit refused(int position, std::string text, std::string reason) {
  MoraSplit split;
  split.refusal = MoraRefusal{position, std::move(text), std::move(reason)};
  return split;
}

}  // namespace

MoraSplit split_morae(std::string_view text) {
  std::vector<RawMora> raw;
  int position = 0;
  // A byte order mark is no character of the text: positions count from the one after it.
  const size_t first = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  bool phrase_start = true;
  for (size_t at = first; at < text.size();) {
    ++position;
    const std::optional<char32_t> read = next_code_point(text, at);
    if (!read) return refused(position, {}, "the text is not UTF-8");
    if (*read == U'\uFEFF') continue;
    if (separates(*read)) {
      phrase_start = true;
      continue;
    }
    if (*read == kLongVowel) {
      raw.push_back({{}, utf8(*read), position, false, std::exchange(phrase_start, false)});
      continue;
    }
    const char32_t kana = as_hiragana(*read);
    if (!is_hiragana(kana)) return refused(position, utf8(*read), "it is not kana");
    if (joins_before(kana) && !raw.empty() && raw.back().joinable) {
      raw.back().kana += kana;
      raw.back().typed += utf8(*read);
      raw.back().joinable = false;
      continue;
    }
    raw.push_back({std::u32string(1, kana), utf8(*read), position, kana != kSmallTsu,
                   std::exchange(phrase_start, false)});
  }

  MoraSplit split;
  std::string previous_phoneme;
  bool previous_is_tsu = false;
  for (const RawMora& m : raw) {
    std::u32string kana = m.kana;
    if (kana.empty()) {
      const char32_t vowel = previous_is_tsu ? 0 : held_vowel(previous_phoneme);
      if (vowel == 0) return refused(m.position, "ー", "there is no vowel before it to hold on");
      kana = vowel;
    }
    std::string text_utf8;
    for (char32_t c : kana) text_utf8 += utf8(c);
    // A refusal names the mora as the user typed it: ヴ stays ヴ, never the ゔ it was looked up as.
    const std::optional<std::string> lyric = platform::utf8_to_cp932(text_utf8);
    if (!lyric) {
      return refused(m.position, m.typed,
                     platform::utf8_to_cp932(m.typed) ? "the kana table has no such mora"
                                                      : "it has no Shift-JIS (CP932) form");
    }
    if (const auto why = lyric_refusal(*lyric))
      return refused(m.position, m.typed, std::string(*why));
    const std::optional<KanaMatch> row = kana_lookup(lyric->c_str());
    if (!row) return refused(m.position, m.typed, "the kana table has no such mora");
    previous_phoneme = row->phoneme;
    previous_is_tsu = kana.size() == 1 && kana[0] == kSmallTsu;
    split.morae.push_back({std::move(text_utf8), *lyric, m.position, row->phoneme, m.phrase_start});
  }
  return split;
}

std::optional<std::string> syllable_lyric(std::string_view text) {
  std::string hiragana;
  for (size_t at = 0; at < text.size();) {
    const std::optional<char32_t> read = next_code_point(text, at);
    if (!read) return std::nullopt;
    hiragana += utf8(as_hiragana(*read));
  }
  std::optional<std::string> lyric = platform::utf8_to_cp932(hiragana);
  if (!lyric || lyric_problem(*lyric)) return std::nullopt;
  if (!lyric->empty() && !kana_lookup(lyric->c_str())) return std::nullopt;
  return lyric;
}

}  // namespace tavlenor
