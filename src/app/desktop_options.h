#pragma once
// What a test or the program itself chooses of the desktop program's ports, the same for the Qt
// program on Linux and the Win32 one on Windows.

#include <optional>
#include <string>

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/progress.h"
#include "platform/sound.h"

namespace tavlenor::app {

struct DesktopOptions {
  // Null: the window system's message boxes and file dialogs.
  platform::Dialogs* dialogs = nullptr;
  // Null: the window system's progress box.
  platform::ProgressReporter* progress = nullptr;
  // Null: the system's default output (or as TAVLENOR_SOUND chooses).
  platform::SoundSystem* sound = nullptr;
  // Where the recent files and the dialogs' folders are kept. Nothing: the user's config folder
  // ($XDG_CONFIG_HOME/tavlenor, %APPDATA%\tavlenor); empty: nothing is kept across runs.
  std::optional<std::string> config_folder;
  // Null: the steady clock.
  platform::Clock* clock = nullptr;
  // The folder of the recovery file of unsaved work (the program passes the user's state folder);
  // empty: none is kept and none is offered.
  std::string recovery_folder;
};

}  // namespace tavlenor::app
