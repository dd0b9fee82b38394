#pragma once
// The main window described once as data: its title, client size, menu and the fifteen controls.
// The backend builds the window from it.

#include "platform/window.h"

namespace tavlenor::ui {

// The client area of an 800 x 608 window with a caption, a menu bar and a thin fixed border: every
// panel and frame bar lies inside it with a three-pixel margin.
inline constexpr int kClientWidth = 794;
inline constexpr int kClientHeight = 556;

inline constexpr const char* kProgramName = "Tavlenor";

const platform::WindowLayout& main_window_layout();

}  // namespace tavlenor::ui
