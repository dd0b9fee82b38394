#pragma once
// Messages and file dialogs: with the progress reporter (platform/progress.h) the program's only
// way to talk to the user besides the main window. The desktop program backs this with Qt, the
// command-line tool with the console, and the tests with a recording fake.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/progress.h"

namespace tavlenor::platform {

// Who owns a message box: nobody (a free-standing box) or the main window.
enum class Owner { none, main_window };

// save_discard_cancel: the question about unsaved changes (保存 / 不保存 / 取消).
// restore_discard_later: the offer of work a run left unsaved (恢复 / 丢弃 / 以后再说).
enum class Buttons { ok, ok_cancel, save_discard_cancel, restore_discard_later };

// save and discard come from a save_discard_cancel box, restore, discard and later from a
// restore_discard_later box.
enum class Answer { ok, cancel, save, discard, restore, later };

struct FileFilter {
  std::string text;     // e.g. "Wave files(*.wav)"
  std::string pattern;  // e.g. "*.wav"
};

struct FileDialogSpec {
  enum class Kind { open, save };
  Kind kind = Kind::open;
  std::string title;
  std::vector<FileFilter> filters;
  std::string default_extension;  // without the dot
  bool must_exist = false;        // open: the chosen file has to exist
  bool prompt_overwrite = false;  // save: ask before replacing a file
  std::string initial_path;       // the file the dialog starts on; empty: none
  // The folder the dialog starts in when there is no initial path; empty, or a folder that no
  // longer exists: the dialog's own choice.
  std::string initial_folder;
};

class Dialogs : public MessageSink {
 public:
  // Shows a modal message box; the answer is Answer::ok for a plain OK box.
  virtual Answer message_box(Owner owner, std::string_view text, std::string_view caption,
                             Buttons buttons) = 0;

  // A modal open or save dialog; the chosen path, or nothing when the user cancelled.
  virtual std::optional<std::string> file_dialog(Owner owner, const FileDialogSpec& spec) = 0;

  // A modal box with a multi-line text box that starts with `initial`, below `label`; the text
  // (UTF-8) the user confirmed, or nothing when the user cancelled.
  virtual std::optional<std::string> text_input(Owner owner, std::string_view caption,
                                                std::string_view label,
                                                std::string_view initial) = 0;

  // A message the work gives on its own: a plain OK box without an owner.
  void show_message(std::string_view text, std::string_view caption) final {
    message_box(Owner::none, text, caption, Buttons::ok);
  }
};

}  // namespace tavlenor::platform
