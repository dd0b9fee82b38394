#pragma once
// The list of recently opened files shown in the 文件 menu: projects and WAVE files, newest
// first, each path once, at most eight. Kept as a small text file in the user's config folder.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tavlenor::ui {

enum class RecentKind { project, wave };

struct RecentFile {
  RecentKind kind = RecentKind::project;
  std::string path;
  friend bool operator==(const RecentFile&, const RecentFile&) = default;
};

class RecentFiles {
 public:
  static constexpr size_t kCapacity = 8;
  // The longest file the list is read from; anything beyond is ignored.
  static constexpr size_t kMaxFileBytes = 16 * 1024;
  // A line longer than this cannot be a path the program opens and is skipped.
  static constexpr size_t kMaxPathBytes = 255;

  // The file's text as `text()` writes it. Tolerant: lines that are not entries (unknown marks,
  // empty or over-long paths, control characters), repeated paths and entries beyond the
  // capacity are skipped, so any text gives a valid list.
  static RecentFiles parse(std::string_view text);
  // One line per entry, newest first: "tvl " or "wav " and the path.
  std::string text() const;

  // `path` becomes the newest entry (an earlier entry of the same path goes); the oldest entry
  // beyond the capacity is dropped. A path the file cannot hold (empty, too long, a line break
  // or another control character) is not added; false then.
  bool add(RecentKind kind, std::string path);
  // False when the path was not in the list.
  bool remove(const std::string& path);

  const std::vector<RecentFile>& entries() const { return entries_; }
  friend bool operator==(const RecentFiles&, const RecentFiles&) = default;

 private:
  std::vector<RecentFile> entries_;
};

// Whether `path` can stand in the list.
bool fits_recent_list(std::string_view path);

// The menu text of entry `index` (0 = newest): "&1 /path/file.tvl", with every '&' of the path
// doubled so it is shown rather than taken for a mnemonic.
std::string recent_menu_text(size_t index, const RecentFile& file);

// Reading and writing the list's file in `folder`; an empty folder keeps nothing.
inline constexpr const char* kRecentFilesName = "recent-files";
RecentFiles load_recent_files(const std::string& folder);
bool save_recent_files(const std::string& folder, const RecentFiles& files);

}  // namespace tavlenor::ui
