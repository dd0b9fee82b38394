#pragma once
// The lyrics file of `tavlenor-cli syllables`: one syllable per line, "start_seconds end_seconds
// lyric" with the lyric in UTF-8 (it may be left out). Blank lines and lines starting with '#' are
// skipped; a UTF-8 byte order mark and CRLF line ends are accepted.

#include <istream>
#include <string>
#include <vector>

#include "core/document.h"

namespace tavlenor::cli {

struct RefusedLine {
  int number = 0;      // 1 for the first line of the file
  std::string reason;  // the program's own message when registration refused the line
};

// Registers the syllable of every line under the rules of the register button and returns the
// lines that were not registered, in file order. The messages registration shows are collected
// into the reasons instead of going to the document's dialogs.
std::vector<RefusedLine> register_lyrics(VoiceDocument& document, std::istream& lyrics);

}  // namespace tavlenor::cli
