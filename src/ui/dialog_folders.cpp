#include "ui/dialog_folders.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/files.h"
#include "ui/recent_files.h"
#include "ui/settings_file.h"

namespace tavlenor::ui {
namespace {

struct KindName {
  FolderKind kind;
  std::string_view name;
};
constexpr std::array<KindName, 3> kKindNames{{{FolderKind::projects, "projects"},
                                              {FolderKind::recordings, "recordings"},
                                              {FolderKind::exports, "exports"}}};
constexpr std::string_view kLastName = "last";

// The folder part of a chosen file's path: everything before its last separator ("/" for a file
// at the root).
std::string folder_of(const std::string& path) {
  const size_t at = path.find_last_of(platform::kPathSeparators);
  if (at == std::string::npos) return {};
  return at == 0 ? path.substr(0, 1) : path.substr(0, at);
}

}  // namespace

FolderKind folder_kind(FileDialogUse use) {
  switch (use) {
    case FileDialogUse::open_project:
    case FileDialogUse::save_project:
      return FolderKind::projects;
    case FileDialogUse::open_wave:
    case FileDialogUse::save_converted_wave:
      return FolderKind::recordings;
    case FileDialogUse::export_sequence:
      return FolderKind::exports;
  }
  return FolderKind::projects;
}

std::string& DialogFolders::slot(FolderKind kind) {
  return const_cast<std::string&>(std::as_const(*this).slot(kind));
}

const std::string& DialogFolders::slot(FolderKind kind) const {
  switch (kind) {
    case FolderKind::recordings:
      return recordings_;
    case FolderKind::exports:
      return exports_;
    case FolderKind::projects:
      break;
  }
  return projects_;
}

DialogFolders DialogFolders::parse(std::string_view text) {
  DialogFolders folders;
  while (!text.empty()) {
    const std::string_view line = next_line(text);
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view name = line.substr(0, equals);
    const std::string_view folder = line.substr(equals + 1);
    if (!fits_recent_list(folder)) continue;
    if (name == kLastName) {
      folders.last_ = folder;
      continue;
    }
    for (const KindName& k : kKindNames) {
      if (k.name == name) folders.slot(k.kind) = folder;
    }
  }
  return folders;
}

std::string DialogFolders::text() const {
  std::string text;
  for (const KindName& k : kKindNames) {
    const std::string& folder = slot(k.kind);
    if (!folder.empty()) text += std::string(k.name) + "=" + folder + "\n";
  }
  if (!last_.empty()) text += std::string(kLastName) + "=" + last_ + "\n";
  return text;
}

std::string DialogFolders::folder_for(FileDialogUse use) const {
  const std::string& own = slot(folder_kind(use));
  return own.empty() ? last_ : own;
}

bool DialogFolders::remember(FileDialogUse use, const std::string& chosen) {
  const std::string folder = folder_of(chosen);
  if (!fits_recent_list(folder)) return false;
  slot(folder_kind(use)) = folder;
  last_ = folder;
  return true;
}

DialogFolders load_dialog_folders(const std::string& folder) {
  return load_settings<DialogFolders>(folder, kDialogFoldersName);
}

bool save_dialog_folders(const std::string& folder, const DialogFolders& folders) {
  return save_settings(folder, kDialogFoldersName, folders);
}

}  // namespace tavlenor::ui
