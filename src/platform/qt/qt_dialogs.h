#pragma once
// Message boxes, file dialogs and the analysis progress box with Qt Widgets.

#include <QPointer>
#include <QWidget>

#include "platform/dialogs.h"
#include "platform/qt/qt_progress_box.h"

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
  void show_progress(std::string_view caption, std::string_view text) override;
  void update_progress(double fraction) override;
  void close_progress() override;
  bool progress_cancelled() const override;

  // The box while an analysis runs, else null.
  ProgressBox* progress_box() const { return progress_.data(); }

 private:
  QWidget* owner_widget(Owner owner) const;

  QPointer<QWidget> main_window_;
  QPointer<ProgressBox> progress_;
};

// "Wave files(*.wav)" with the pattern "*.wav" as a Qt name filter.
QString name_filter(const FileFilter& filter);

}  // namespace tavlenor::platform::qt
