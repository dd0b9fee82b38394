#pragma once
// What the window would show of a result: the messages of it that have a text.

#include <string>
#include <vector>

#include "core/result.h"

namespace tavlenor::testing {

std::vector<MessageText> boxes(const Result& result);
// Only the texts, for compact assertions.
std::vector<std::string> texts(const Result& result);
// `text` as a message about the file `path` shows it: the path on a line after its first
// paragraph.
std::string about_file(const std::string& text, const std::string& path);

}  // namespace tavlenor::testing
