#pragma once
// Dialogs for a program without a window: messages go to an error stream as "caption: text",
// questions are answered with Cancel and file dialogs with nothing.

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/dialogs.h"

namespace tavlenor::platform {

// A message on one line: "caption: text", every run of line breaks in the text one space.
std::string console_line(std::string_view caption, std::string_view text);

class ConsoleDialogs final : public Dialogs {
 public:
  explicit ConsoleDialogs(std::FILE* out = stderr) : out_(out) {}

  Answer message_box(Owner owner, std::string_view text, std::string_view caption,
                     Buttons buttons) override;
  std::optional<std::string> file_dialog(Owner owner, const FileDialogSpec& spec) override;
  // Nothing can be typed: cancelled.
  std::optional<std::string> text_input(Owner, std::string_view, std::string_view,
                                        std::string_view) override {
    return std::nullopt;
  }

  // How many message boxes were printed.
  int messages_shown() const { return messages_shown_; }

 private:
  std::FILE* out_;
  int messages_shown_ = 0;
};

}  // namespace tavlenor::platform
