#pragma once
// The one stand-in for "no dialogs": shows nothing, declines every question and chooses no file.

#include "platform/dialogs.h"

namespace tavlenor::platform {

class SilentDialogs final : public Dialogs {
 public:
  Answer message_box(Owner, std::string_view, std::string_view, Buttons) override {
    return Answer::cancel;
  }
  std::optional<std::string> file_dialog(Owner, const FileDialogSpec&) override {
    return std::nullopt;
  }
  std::optional<std::string> text_input(Owner, std::string_view, std::string_view,
                                        std::string_view) override {
    return std::nullopt;
  }
};

}  // namespace tavlenor::platform
