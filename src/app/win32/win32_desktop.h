#pragma once
// The desktop program on Windows assembled: the Win32 main window, the shell and the ports they
// share, the counterpart of app/desktop.h.

#include <memory>
#include <string>
#include <string_view>

#include "app/desktop_options.h"
#include "platform/clock.h"
#include "platform/raster.h"
#include "platform/win32/gdi_text.h"
#include "platform/win32/screen_capture.h"
#include "platform/win32/win32_dialogs.h"
#include "platform/win32/win32_progress_box.h"
#include "platform/win32/win32_window.h"
#include "ui/application.h"
#include "ui/recovery.h"

namespace tavlenor::app {

// The common controls and the C conventions for numbers. Call once, before the first window.
void install_win32_look();

class Win32DesktopProgram {
 public:
  explicit Win32DesktopProgram(const DesktopOptions& options = {});
  ~Win32DesktopProgram();
  Win32DesktopProgram(const Win32DesktopProgram&) = delete;
  Win32DesktopProgram& operator=(const Win32DesktopProgram&) = delete;

  // What the creation of the main window does: load the command line's project, start the tick.
  void start(std::string_view command_line);
  // Once the window shows: the offer of work a run left unsaved.
  void offer_recovery() { application_.offer_recovery(); }
  // The session ends (the user logs off, the system shuts down): unsaved work goes to the
  // recovery file, kept for the next start, as when a signal ends the program on Linux.
  void end_with_session() { application_.end_by_signal(); }

  // Runs the message loop until the main window is gone; the program's exit status.
  int run();

  platform::win32::Win32MainWindow& window() { return window_; }
  ui::Application& application() { return application_; }
  // Null when no recovery file is kept.
  ui::RecoveryKeeper* recovery() { return recovery_.get(); }
  // The client area as the screen shows it, controls included (the window must be on top).
  platform::Raster grab_client();

 private:
  platform::SteadyClock steady_clock_;
  platform::Clock& clock_;
  platform::win32::Win32Dialogs win32_dialogs_;
  platform::win32::Win32Progress win32_progress_;
  std::unique_ptr<platform::SoundSystem> own_sound_;
  // Made after the sound system: once its lock file exists, the program's start-up is done.
  std::unique_ptr<ui::RecoveryKeeper> recovery_;
  platform::win32::GdiTextPainter text_;
  platform::win32::Win32MainWindow window_;
  ui::Application application_;
};

}  // namespace tavlenor::app
