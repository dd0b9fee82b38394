#pragma once
// Message boxes and file dialogs with Qt Widgets.

#include <QPointer>
#include <QWidget>

#include "platform/dialogs.h"

namespace tavlenor::platform::qt {

class QtDialogs final : public Dialogs {
 public:
  // The main window owns the boxes asked for with Owner::main_window; until it is set they have
  // no owner.
  void set_main_window(QWidget* window) { main_window_ = window; }

  Answer message_box(Owner owner, std::string_view text, std::string_view caption,
                     Buttons buttons) override;
  std::optional<std::string> file_dialog(Owner owner, const FileDialogSpec& spec) override;
  std::optional<std::string> text_input(Owner owner, std::string_view caption,
                                        std::string_view label, std::string_view initial) override;

 private:
  QWidget* owner_widget(Owner owner) const;

  QPointer<QWidget> main_window_;
};

// "Wave files(*.wav)" with the pattern "*.wav" as a Qt name filter.
QString name_filter(const FileFilter& filter);

}  // namespace tavlenor::platform::qt
