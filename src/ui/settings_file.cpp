#include "ui/settings_file.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <system_error>
#include <vector>

#include "platform/files.h"
#include "platform/output_file.h"

namespace tavlenor::ui {

namespace {

// Tells on stderr, once per run and file, why a settings file is not read as it stands: the file
// is read again whenever another instance may have changed it, and one line is enough.
void tell_once(const std::string& path, const std::string& why) {
  static std::set<std::string> told;  // main thread only
  if (!told.insert(path).second) return;
  std::fprintf(stderr, "tavlenor: the settings file %s %s\n", path.c_str(), why.c_str());
}

}  // namespace

std::string read_settings_file(const std::string& path, size_t max_bytes) {
  if (path.empty()) return {};
  // Never waited on: a pipe or a device in the file's place is ignored.
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
      platform::open_regular_file(path.c_str()), &std::fclose);
  if (!file) {
    const platform::PathKind kind = platform::path_kind(path.c_str());
    if (kind == platform::PathKind::folder || kind == platform::PathKind::other) {
      tell_once(path, "is not a regular file; it is ignored");
    }
    return {};
  }
  std::vector<char> bytes(max_bytes + 1);
  size_t read = std::fread(bytes.data(), 1, bytes.size(), file.get());
  if (read > max_bytes) {
    tell_once(path, "is larger than " + std::to_string(max_bytes) + " bytes; only the first " +
                        std::to_string(max_bytes) + " are read");
    read = max_bytes;
  }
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

std::optional<std::string_view> setting_value(std::string_view line, std::string_view name) {
  if (line.substr(0, name.size()) != name) return std::nullopt;
  return line.substr(name.size());
}

void read_flag(std::string_view value, bool& flag) {
  if (value == "0" || value == "1") flag = value == "1";
}

std::string settings_path(const std::string& folder, const std::string& name) {
  if (folder.empty()) return {};
  return folder + "/" + name;
}

}  // namespace tavlenor::ui
