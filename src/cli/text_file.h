#pragma once
// The text files the commands read (lyrics, kana).

#include <cstddef>
#include <optional>
#include <string>

namespace tavlenor::cli {

// The longest text file (a lyrics file) the commands read: far more than any song's text.
inline constexpr size_t kLongestTextFile = size_t{1} << 20;

// The whole of a text file (or of what a pipe delivers) of at most kLongestTextFile bytes; nothing,
// after a message naming the file, when it cannot be read or is longer.
std::optional<std::string> read_text(const char* path);

}  // namespace tavlenor::cli
