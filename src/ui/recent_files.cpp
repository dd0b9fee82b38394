#include "ui/recent_files.h"

#include <algorithm>

#include "ui/settings_file.h"

namespace tavlenor::ui {
namespace {

constexpr std::string_view kProjectMark = "tvl ";
constexpr std::string_view kWaveMark = "wav ";

}  // namespace

bool fits_recent_list(std::string_view path) {
  if (path.empty() || path.size() > RecentFiles::kMaxPathBytes) return false;
  return std::none_of(path.begin(), path.end(),
                      [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

RecentFiles RecentFiles::parse(std::string_view text) {
  RecentFiles files;
  while (!text.empty() && files.entries_.size() < kCapacity) {
    const std::string_view line = next_line(text);
    RecentKind kind;
    if (line.substr(0, kProjectMark.size()) == kProjectMark) {
      kind = RecentKind::project;
    } else if (line.substr(0, kWaveMark.size()) == kWaveMark) {
      kind = RecentKind::wave;
    } else {
      continue;
    }
    const std::string_view path = line.substr(kProjectMark.size());
    if (!fits_recent_list(path)) continue;
    const bool seen = std::any_of(files.entries_.begin(), files.entries_.end(),
                                  [&](const RecentFile& f) { return f.path == path; });
    if (!seen) files.entries_.push_back({kind, std::string(path)});
  }
  return files;
}

std::string RecentFiles::text() const {
  std::string text;
  for (const RecentFile& f : entries_) {
    text += f.kind == RecentKind::project ? kProjectMark : kWaveMark;
    text += f.path;
    text += '\n';
  }
  return text;
}

bool RecentFiles::add(RecentKind kind, std::string path) {
  if (!fits_recent_list(path)) return false;
  remove(path);
  entries_.insert(entries_.begin(), {kind, std::move(path)});
  if (entries_.size() > kCapacity) entries_.resize(kCapacity);
  return true;
}

bool RecentFiles::remove(const std::string& path) {
  const auto gone = std::remove_if(entries_.begin(), entries_.end(),
                                   [&](const RecentFile& f) { return f.path == path; });
  const bool found = gone != entries_.end();
  entries_.erase(gone, entries_.end());
  return found;
}

std::string recent_menu_text(size_t index, const RecentFile& file) {
  std::string text = "&" + std::to_string(index + 1) + " ";
  for (const char c : file.path) {
    if (c == '&') text += '&';
    text += c;
  }
  return text;
}

RecentFiles load_recent_files(const std::string& folder) {
  return load_settings<RecentFiles>(folder, kRecentFilesName);
}

bool save_recent_files(const std::string& folder, const RecentFiles& files) {
  return save_settings(folder, kRecentFilesName, files);
}

}  // namespace tavlenor::ui
