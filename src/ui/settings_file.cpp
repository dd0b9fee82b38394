/*
 * Reads small text files up to a byte limit, splits text into lines, and writes files through an
 * output object whose commit decides success.
 */
#include "ui/settings_file.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "platform/files.h"
#include "platform/output_file.h"

namespace tavlenor::ui {

std::string read_settings_file(const std::string& path, size_t max_bytes) {
  if (path.empty()) return {};
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
      platform::open_file(path.c_str(), "rb"), &std::fclose);
  if (!file) return {};
  // The buffer takes the whole limit up front, whatever the file's size; a short or failed read
  // only lowers the count kept below.
  std::vector<char> bytes(max_bytes);
  const size_t read = std::fread(bytes.data(), 1, bytes.size(), file.get());
  return std::string(bytes.data(), read);
}

bool write_settings_file(const std::string& folder, const std::string& name,
                         std::string_view text) {
  if (folder.empty()) return false;
  std::error_code error;
  std::filesystem::create_directories(platform::native_path(folder.c_str()), error);
  if (error) return false;
  platform::OutputFile out;
  if (!out.open(settings_path(folder, name).c_str())) return false;
  out.write(text.data(), text.size());
  return out.commit();
}

std::string_view next_line(std::string_view& text) {
  // Without a newline, find returns npos and the clamp makes the rest the last line. Empty text
  // also yields an empty line, so callers must test `text` itself to tell the end from a blank
  // line.
  const size_t end = std::min(text.find('\n'), text.size());
  std::string_view line = text.substr(0, end);
  text.remove_prefix(std::min(end + 1, text.size()));
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

std::string settings_path(const std::string& folder, const std::string& name) {
  if (folder.empty()) return {};
  return folder + "/" + name;
}

}  // namespace tavlenor::ui
