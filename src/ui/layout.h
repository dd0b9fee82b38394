#pragma once
// The main window described once as data: its title, client size, menu and the fifteen controls.
// The backend builds the window from it.

#include "core/geometry.h"
#include "platform/window.h"

namespace tavlenor::ui {

using tavlenor::kClientHeight;
using tavlenor::kClientWidth;

inline constexpr const char* kProgramName = "Tavlenor";

const platform::WindowLayout& main_window_layout();

}  // namespace tavlenor::ui
