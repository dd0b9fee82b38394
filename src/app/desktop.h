#pragma once
// The desktop program assembled: the Qt main window, the shell and the ports they share.

#include <QApplication>
#include <QImage>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/desktop_options.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/qt/qt_dialogs.h"
#include "platform/qt/qt_progress_box.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_window.h"
#include "platform/sound.h"
#include "ui/application.h"
#include "ui/recovery.h"

namespace tavlenor::app {

// The widget style, the label font, the C conventions for numbers and the language: the
// translation of `language` ("en", "ja"; empty: none, the program's own texts) for the program's
// texts, and Qt's own for its standard dialog buttons (Chinese with the program's own texts, as
// its menus). Call once, right after creating the QApplication, before the main window is made.
void install_desktop_look(QApplication& application, const QString& language = QString());

// The language of the program's texts for this user: the setting in `config_folder`'s file
// "language" when it names one ("en", "ja", "original"), else the system's (LANGUAGE, LANG), as
// platform::qt::choose_language decides.
QString user_language(const std::string& config_folder);

class DesktopProgram {
 public:
  explicit DesktopProgram(const DesktopOptions& options = {});
  ~DesktopProgram();
  DesktopProgram(const DesktopProgram&) = delete;
  DesktopProgram& operator=(const DesktopProgram&) = delete;

  // What the creation of the main window does: load the command line's project, start the tick.
  void start(std::string_view command_line);
  // Once the window shows: the offer of work a run left unsaved.
  void offer_recovery() { application_.offer_recovery(); }
  // After SIGINT or SIGTERM: unsaved work goes to the recovery file (kept for the next start,
  // since the user did not choose to end), then the event loop ends with status 0.
  void end_by_signal();

  platform::qt::QtMainWindow& window() { return window_; }
  ui::Application& application() { return application_; }
  // Null when no recovery file is kept.
  ui::RecoveryKeeper* recovery() { return recovery_.get(); }
  // The client area as the window shows it, controls included.
  QImage grab_client();

 private:
  platform::SteadyClock steady_clock_;
  platform::Clock& clock_;
  platform::qt::QtDialogs qt_dialogs_;
  platform::qt::QtProgress qt_progress_;
  std::unique_ptr<platform::SoundSystem> own_sound_;
  // Made after the sound system: once its lock file exists, the program's start-up is done.
  std::unique_ptr<ui::RecoveryKeeper> recovery_;
  platform::qt::QtTextPainter text_;
  platform::qt::QtMainWindow window_;
  ui::Application application_;
};

}  // namespace tavlenor::app
