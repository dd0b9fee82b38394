// tavlenor.exe: the desktop program on Windows. Usage:
//   tavlenor [PROJECT.tvl]
//   tavlenor --screenshot OUT.bmp [--select START END] [--pointer X Y] [PROJECT.tvl]
//   tavlenor --help | --version

#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/arguments.h"
#include "app/screenshot.h"
#include "app/win32/win32_desktop.h"
#include "platform/state_folder.h"
#include "platform/utf16.h"

namespace {

// The arguments from the system's UTF-16 command line, as UTF-8.
std::vector<std::string> utf8_arguments() {
  std::vector<std::string> arguments;
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return arguments;
  for (int i = 1; i < count; ++i) {
    arguments.push_back(tavlenor::platform::utf16_to_utf8(wide[i]).value_or(std::string()));
  }
  LocalFree(wide);
  return arguments;
}

// A program without a console of its own writes its --help and --version into the console it
// was started from, where there is one.
void attach_parent_console() {
  if (GetStdHandle(STD_OUTPUT_HANDLE) != nullptr) return;
  if (AttachConsole(ATTACH_PARENT_PROCESS)) {
    std::freopen("CONOUT$", "w", stdout);
    std::freopen("CONOUT$", "w", stderr);
  }
}

// Shows the program with the project as the command line would load it, renders and writes the
// client area, controls included, as the screen shows it.
int take_screenshot(const tavlenor::app::ScreenshotRequest& request) {
  tavlenor::app::ScreenshotPorts ports;
  tavlenor::app::Win32DesktopProgram program(ports.options());
  if (!tavlenor::app::start_for_screenshot(program, request)) return 1;
  program.window().show_centred();
  SetForegroundWindow(program.window().handle());
  tavlenor::app::render_views(program.application(), request);
  // Everything pending is painted, the controls too, before the picture is taken.
  for (int round = 0; round < 5; ++round) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    RedrawWindow(program.window().handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    Sleep(50);
  }
  if (!tavlenor::platform::win32::write_bmp(program.grab_client(), request.output)) {
    std::fprintf(stderr, "tavlenor: cannot write %s\n", request.output.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show_command) {
  const std::vector<std::string> arguments = utf8_arguments();
  tavlenor::app::ScreenshotRequest request;
  const tavlenor::app::Invocation invocation = tavlenor::app::parse_arguments(arguments, request);
  if (invocation != tavlenor::app::Invocation::run) attach_parent_console();
  if (const std::optional<int> status =
          tavlenor::app::answer_without_window(invocation, "OUT.bmp")) {
    return *status;
  }
  if (invocation == tavlenor::app::Invocation::screenshot) {
    tavlenor::app::install_win32_look();
    return take_screenshot(request);
  }
  tavlenor::app::install_win32_look();
  tavlenor::app::DesktopOptions options;
  // A folder that cannot be made is handed over all the same: the recovery keeper finds it
  // unusable and the window says so once, instead of the work going unprotected in silence.
  options.recovery_folder =
      tavlenor::platform::user_state_folder().value_or(tavlenor::platform::intended_state_folder());
  tavlenor::app::Win32DesktopProgram program(options);
  program.start(tavlenor::app::join_arguments(arguments));
  program.window().show_centred(show_command);
  program.offer_recovery();
  return program.run();
}
