#pragma once
// The device-independent bitmap that holds a raster's pixels as they are: 32 bits a pixel, rows
// from the top, the words 0x00RRGGBB (the raster's, but for the top byte).

#include <windows.h>

namespace tavlenor::platform::win32 {

inline BITMAPINFO raster_bitmap_info(int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

}  // namespace tavlenor::platform::win32
