#pragma once
// The label font and the text port with QPainter on the raster's own memory.

#include <QFont>

#include "platform/text_painter.h"

namespace tavlenor::platform::qt {

// A 12-pixel Song/Ming face with simplified hanzi, kana and ASCII, drawn without antialiasing
// (its built-in bitmaps at this size are crisp). Named explicitly: the usual Windows face names
// resolve to nothing useful here, and font fallback would mix faces within one string.
QFont label_font();

class QtTextPainter final : public TextPainter {
 public:
  QtTextPainter();
  void draw_text(Raster& target, int x, int y, std::string_view utf8, Rgb colour) override;

 private:
  QFont font_;
  int ascent_ = 0;
};

}  // namespace tavlenor::platform::qt
