#pragma once
// Text as the program reads it: the edit boxes' 19 bytes and the two number rules, one for what
// a user types into an edit box and one for a number given whole (command-line arguments, lyric
// files).

#include <cstddef>
#include <optional>
#include <string_view>

namespace tavlenor {

// An edit box holds at most 19 bytes (its buffer of 20 with the terminator), so the shell, the
// F0 limits and the lyric all cut there.
inline constexpr size_t kEditBoxBytes = 19;

inline std::string_view edit_box_prefix(std::string_view text) {
  return text.substr(0, kEditBoxBytes);
}

// The leading decimal number of `text` after blanks and a sign, as an edit box's text reads: 0
// when there is none. Only plain decimal notation counts ("nan", "inf" and hexadecimal text read
// as 0); an exponent too large gives infinity, one too small 0.
double leading_number(std::string_view text);

// A text that is wholly one plain decimal number ("-1.5", "440", "2e3"): its value; nothing for
// anything else (blanks, a plus sign, "inf", "nan", hexadecimal, trailing characters, a value
// beyond the range of a double).
std::optional<double> parse_number(std::string_view text);

}  // namespace tavlenor
