#pragma once
// Dialogs for a program without a window: messages go to an error stream as "caption: text",
// questions are answered with Cancel and file dialogs with nothing.

#include <cstdio>

#include "platform/dialogs.h"

namespace tavlenor::platform {

class ConsoleDialogs final : public Dialogs {
 public:
  explicit ConsoleDialogs(std::FILE* out = stderr) : out_(out) {}

  Answer message_box(Owner owner, std::string_view text, std::string_view caption,
                     Buttons buttons) override;
  std::optional<std::string> file_dialog(Owner owner, const FileDialogSpec& spec) override;
  void show_progress(std::string_view, std::string_view) override {}
  void update_progress(double) override {}
  void close_progress() override {}

  // How many message boxes were printed; a command can tell from it whether anything failed.
  int messages_shown() const { return messages_shown_; }

 private:
  std::FILE* out_;
  int messages_shown_ = 0;
};

}  // namespace tavlenor::platform
