#pragma once
// Everything the program can put on the screen, for the checks that the label font draws it all:
// the texts of menus, controls, messages and captions (every string literal in the sources), the
// kana of the phoneme table (lyrics in the syllable lane and the lyric box) and printable ASCII.

#include <filesystem>
#include <string>

namespace tavlenor::testing {

// The contents of the string literals of one C++ source, one a line, comments and character
// literals skipped.
std::string string_literals(const std::string& source);

// All those texts as UTF-8, from the sources under `source_dir`; `bad_kana_rows` counts the rows
// of the phoneme table whose kana do not convert.
std::string shown_texts(const std::filesystem::path& source_dir, int& bad_kana_rows);

}  // namespace tavlenor::testing
