#pragma once
// Pictures of a window as the screen shows it, for the screenshots of the documentation and the
// tests that compare them.

#include <windows.h>

#include <string>

#include "platform/raster.h"

namespace tavlenor::platform::win32 {

// The client area of `window`, child windows included, read from the screen (the window must be
// on top and wholly on the screen).
Raster grab_client(HWND window);

// Writes `image` as a 24-bit BMP file (UTF-8 path); false when it cannot be written.
bool write_bmp(const Raster& image, const std::string& path);

}  // namespace tavlenor::platform::win32
