#pragma once
// The main window described once as data: its title, client size, menu and the fifteen controls.
// The backend builds the window from it.

#include "platform/window.h"
#include "ui/geometry.h"

namespace tavlenor::ui {

inline constexpr const char* kProgramName = "Tavlenor";

const platform::WindowLayout& main_window_layout();

// Where `control` of the main window's layout lies in a window of `geometry`, in window pixels:
// the controls beside a panel keep their places beside it, the scroll bar under the panels
// stretches with them.
platform::Rect control_place(const platform::ControlSpec& control, const WindowGeometry& geometry);

}  // namespace tavlenor::ui
