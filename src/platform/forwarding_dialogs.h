#pragma once
// Dialogs that hand every call on to other dialogs: the base of stand-ins that change only some
// of the answers or the progress box.

#include "platform/dialogs.h"

namespace tavlenor::platform {

class ForwardingDialogs : public Dialogs {
 public:
  // `inner` must outlive this.
  explicit ForwardingDialogs(Dialogs& inner) : inner_(inner) {}

  Answer message_box(Owner owner, std::string_view text, std::string_view caption,
                     Buttons buttons) override {
    return inner_.message_box(owner, text, caption, buttons);
  }
  std::optional<std::string> file_dialog(Owner owner, const FileDialogSpec& spec) override {
    return inner_.file_dialog(owner, spec);
  }
  std::optional<std::string> text_input(Owner owner, std::string_view caption,
                                        std::string_view label, std::string_view initial) override {
    return inner_.text_input(owner, caption, label, initial);
  }
  void show_progress(std::string_view caption, std::string_view text) override {
    inner_.show_progress(caption, text);
  }
  void update_progress(double fraction) override { inner_.update_progress(fraction); }
  void close_progress() override { inner_.close_progress(); }
  bool progress_cancelled() const override { return inner_.progress_cancelled(); }

 protected:
  Dialogs& inner() const { return inner_; }

 private:
  Dialogs& inner_;
};

}  // namespace tavlenor::platform
