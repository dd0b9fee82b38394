#pragma once
// The folders the file dialogs start in: each kind of file (projects, recordings, exported
// sequences) reopens the folder a dialog of its kind last used; a kind not used yet starts where
// any dialog last was. Kept across runs as a small text file in the user's config folder.

#include <string>
#include <string_view>

#include "ui/commands.h"

namespace tavlenor::ui {

enum class FolderKind { projects, recordings, exports };
FolderKind folder_kind(FileDialogUse use);

class DialogFolders {
 public:
  static constexpr size_t kMaxFileBytes = 4 * 1024;

  // The file's text as `text()` writes it; unknown or damaged lines are skipped.
  static DialogFolders parse(std::string_view text);
  // "projects=/folder" and so on, one line per kind used, then "last=/folder".
  std::string text() const;

  // The folder a dialog for `use` starts in; empty when none was used yet.
  std::string folder_for(FileDialogUse use) const;
  // `chosen` was picked in a dialog for `use`: its folder is remembered. False when it has no
  // folder part that the file can hold.
  bool remember(FileDialogUse use, const std::string& chosen);

  friend bool operator==(const DialogFolders&, const DialogFolders&) = default;

 private:
  std::string& slot(FolderKind kind);
  const std::string& slot(FolderKind kind) const;

  std::string projects_;
  std::string recordings_;
  std::string exports_;
  std::string last_;
};

inline constexpr const char* kDialogFoldersName = "dialog-folders";
DialogFolders load_dialog_folders(const std::string& folder);
bool save_dialog_folders(const std::string& folder, const DialogFolders& folders);

}  // namespace tavlenor::ui
