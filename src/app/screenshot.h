#pragma once
// What `--screenshot` sets up on every system: ports that show nothing and keep nothing, the
// project of the request loaded with its selection, and the views rendered once.

#include <string>

#include "app/arguments.h"
#include "app/desktop_options.h"
#include "platform/clock.h"
#include "platform/console_dialogs.h"
#include "platform/progress.h"
#include "platform/silent_sound.h"
#include "ui/application.h"

namespace tavlenor::app {

// Messages to the console, no progress box, silent sound, and no recent file (a picture taken
// for the documentation is nobody's recent file).
struct ScreenshotPorts {
  platform::ConsoleDialogs console;
  platform::SilentProgress no_progress;
  platform::SteadyClock clock;
  platform::SilentSoundSystem silence{clock};

  DesktopOptions options() {
    DesktopOptions chosen;
    chosen.dialogs = &console;
    chosen.progress = &no_progress;
    chosen.sound = &silence;
    chosen.config_folder = std::string();
    return chosen;
  }
};

// Starts `program` with the request's project and selection; false when the project did not
// load (the loader has printed why).
template <typename Program>
bool start_for_screenshot(Program& program, const ScreenshotRequest& request) {
  const std::string command_line = join_arguments(request.rest);
  program.start(command_line);
  ui::Application& shell = program.application();
  if (!command_line.empty() && !shell.document()) return false;
  if (request.select) shell.select(request.start, request.end);
  return true;
}

// Once the window shows (at the request's size): the first tick renders the views; then the
// pointer of the request moves over them (the readout shows what is there). `scale`: the
// screen's device pixels per window pixel, which the shell counts in.
inline void render_views(ui::Application& shell, const ScreenshotRequest& request, int scale = 1) {
  if (shell.document()) shell.on_tick();
  if (request.pointer) shell.on_mouse_move(request.x * scale, request.y * scale);
}

}  // namespace tavlenor::app
