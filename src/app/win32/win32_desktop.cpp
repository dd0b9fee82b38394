#include "app/win32/win32_desktop.h"

#include <commctrl.h>

#include <clocale>

#include "platform/config_folder.h"
#include "platform/win32/sound_system_win32.h"
#include "ui/layout.h"

namespace tavlenor::app {

void install_win32_look() {
  // The program's numbers (ruler and scale labels, the F0 limits it parses) are written with a
  // decimal point everywhere.
  std::setlocale(LC_NUMERIC, "C");
  INITCOMMONCONTROLSEX classes{sizeof(classes),
                               ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&classes);
}

Win32DesktopProgram::Win32DesktopProgram(const DesktopOptions& options)
    : clock_(options.clock ? *options.clock : steady_clock_),
      own_sound_(options.sound ? nullptr : platform::win32::make_sound_system(clock_)),
      recovery_(options.recovery_folder.empty()
                    ? nullptr
                    : std::make_unique<ui::RecoveryKeeper>(options.recovery_folder, clock_)),
      window_(ui::main_window_layout()),
      application_(
          {&window_, options.dialogs ? options.dialogs : &win32_dialogs_,
           options.progress ? options.progress : &win32_progress_,
           options.sound ? options.sound : own_sound_.get(), &clock_, &text_,
           options.config_folder.value_or(platform::user_config_folder().value_or(std::string())),
           recovery_.get()}) {
  win32_dialogs_.set_main_window(window_.handle());
  win32_progress_.set_main_window(window_.handle());
  window_.set_events(&application_);
  window_.set_on_destroyed([] { PostQuitMessage(0); });
}

Win32DesktopProgram::~Win32DesktopProgram() {
  window_.set_events(nullptr);
  window_.set_on_destroyed(nullptr);
}

void Win32DesktopProgram::start(std::string_view command_line) { application_.start(command_line); }

int Win32DesktopProgram::run() {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (window_.translate_message(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return message.message == WM_QUIT ? static_cast<int>(message.wParam) : 0;
}

platform::Raster Win32DesktopProgram::grab_client() {
  return platform::win32::grab_client(window_.handle());
}

}  // namespace tavlenor::app
