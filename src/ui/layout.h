#pragma once
// The main window described once as data: its title, client size, menu and the fifteen controls.
// The backend builds the window from it.

#include "platform/window.h"
#include "ui/geometry.h"

namespace tavlenor::ui {

inline constexpr const char* kProgramName = "Tavlenor";

const platform::WindowLayout& main_window_layout();

}  // namespace tavlenor::ui
