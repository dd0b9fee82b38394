#pragma once
// The lyrics file of `tavlenor-cli syllables`: one syllable per line, "start_seconds end_seconds
// lyric" with the lyric in UTF-8 (it may be left out). Blank lines and lines starting with '#' are
// skipped; a UTF-8 byte order mark and CRLF line ends are accepted.

#include <functional>
#include <istream>
#include <string>
#include <vector>

#include "core/result.h"
#include "edit/operations.h"

namespace tavlenor::cli {

struct RefusedLine {
  int number = 0;      // 1 for the first line of the file
  std::string reason;  // the program's own message when registration refused the line
};

// Registers one syllable as the register button does (kRegisterSyllable on a document): the
// target's selection and lyric box text come from a line.
using RegisterSyllable = std::function<Result(Target& target)>;

// Registers the syllable of every line through `register_syllable` and returns the lines that were
// not registered, in file order, each with the message its refusal carries.
std::vector<RefusedLine> register_lyrics(std::istream& lyrics,
                                         const RegisterSyllable& register_syllable);

}  // namespace tavlenor::cli
