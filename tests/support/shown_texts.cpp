#include "support/shown_texts.h"

#include <fstream>
#include <iterator>

#include "io/kana.h"
#include "platform/cp932.h"

namespace tavlenor::testing {
namespace {

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

std::string string_literals(const std::string& source) {
  std::string literals;
  size_t i = 0;
  while (i < source.size()) {
    if (source.compare(i, 2, "//") == 0) {
      i = source.find('\n', i);
      if (i == std::string::npos) break;
    } else if (source.compare(i, 2, "/*") == 0) {
      i = source.find("*/", i + 2);
      if (i == std::string::npos) break;
      i += 2;
    } else if (source[i] == '"' || source[i] == '\'') {
      const char quote = source[i++];
      while (i < source.size() && source[i] != quote) {
        if (source[i] == '\\') ++i;
        if (quote == '"' && i < source.size()) literals += source[i];
        ++i;
      }
      ++i;
      literals += '\n';
    } else {
      ++i;
    }
  }
  return literals;
}

std::string shown_texts(const std::filesystem::path& source_dir, int& bad_kana_rows) {
  std::string text;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(source_dir)) {
    const auto extension = entry.path().extension();
    if (extension == ".cpp" || extension == ".h") text += string_literals(read_file(entry.path()));
  }
  bad_kana_rows = 0;
  for (int row = 0; row < kPhonemeRows; ++row) {
    const auto kana = platform::cp932_to_utf8(phoneme_row(row).kana);
    if (!kana) ++bad_kana_rows;
    text += kana.value_or("");
  }
  for (char c = ' '; c <= '~'; ++c) text += c;
  return text;
}

}  // namespace tavlenor::testing
