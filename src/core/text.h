#pragma once
// The edit boxes' text as the document reads it: a box holds at most 19 bytes (its buffer of 20
// with the terminator), so the shell, the F0 limits and the lyric all cut there.

#include <cstddef>
#include <string_view>

namespace tavlenor {

inline constexpr size_t kEditBoxBytes = 19;

inline std::string_view edit_box_prefix(std::string_view text) { return text.substr(0, kEditBoxBytes); }

}  // namespace tavlenor
