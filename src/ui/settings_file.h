#pragma once
// The small text files the program keeps in the user's config folder. They are a convenience:
// reading is tolerant (a missing, unreadable or damaged file reads as what it holds, cut at a
// size limit) and a failed write changes nothing and is not reported to the user.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tavlenor::ui {

// At most `max_bytes` bytes from the start of the file; empty when it cannot be read. A file that
// is not a regular one (a folder, a pipe, a device) is not waited on but ignored, and a longer
// file is cut; either is said once on stderr.
std::string read_settings_file(const std::string& path, size_t max_bytes);

// Writes `text` through the safe writer, creating the folder first when it is missing; false when
// that failed (the old file is then unchanged).
bool write_settings_file(const std::string& folder, const std::string& name, std::string_view text);

// Takes the next line off the front of `text` (without its "\n" or "\r\n").
std::string_view next_line(std::string_view& text);

// The value after `name` ("grid=") on a settings file's `line`, or nothing when the line is
// another setting's.
std::optional<std::string_view> setting_value(std::string_view line, std::string_view name);
// "1" turns `flag` on, "0" off; anything else leaves it.
void read_flag(std::string_view value, bool& flag);

// `folder`/`name`; empty when there is no folder.
std::string settings_path(const std::string& folder, const std::string& name);

// A settings type's file `name` in `folder`, read through its parse() and kMaxFileBytes.
template <class Settings>
Settings load_settings(const std::string& folder, const std::string& name) {
  return Settings::parse(read_settings_file(settings_path(folder, name), Settings::kMaxFileBytes));
}
// Writes the settings' text() as `name` in `folder`; false when that failed.
template <class Settings>
bool save_settings(const std::string& folder, const std::string& name, const Settings& settings) {
  return write_settings_file(folder, name, settings.text());
}

}  // namespace tavlenor::ui
