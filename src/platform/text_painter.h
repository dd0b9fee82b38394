#pragma once
// Drawing text into a raster with the label font (a 12-pixel Song/Ming-style CJK face), on a
// transparent background, the top-left corner of the text at (x, y).

#include <string_view>

#include "platform/raster.h"

namespace tavlenor::platform {

class TextPainter {
 public:
  virtual ~TextPainter() = default;
  // `utf8` is the text to show; callers convert Shift-JIS lyrics before drawing them.
  virtual void draw_text(Raster& target, int x, int y, std::string_view utf8, Rgb colour) = 0;
  // How many pixels wide `utf8` is when drawn (its advance), for laying labels out.
  virtual int text_width(std::string_view utf8) const = 0;
  // Draws and measures with the font `scale` times as large from now on: the label font on a
  // screen of `scale` device pixels per window pixel.
  virtual void set_scale(int scale) = 0;
};

}  // namespace tavlenor::platform
