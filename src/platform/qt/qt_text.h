#pragma once
// The label font and the text port with QPainter on the raster's own memory.

#include <QFont>
#include <QStringList>

#include "platform/text_painter.h"

namespace tavlenor::platform::qt {

// The families of the label font, first choice first. Named explicitly: the usual Windows face
// names resolve to nothing useful here, and the system's own fallback would mix arbitrary faces.
QStringList label_font_families();

// A 12-pixel Song/Ming face with simplified hanzi, kana and ASCII, drawn without antialiasing
// (its built-in bitmaps at this size are crisp); characters it lacks come from the next family.
QFont label_font();

class QtTextPainter final : public TextPainter {
 public:
  QtTextPainter();
  void draw_text(Raster& target, int x, int y, std::string_view utf8, Rgb colour) override;
  int text_width(std::string_view utf8) const override;
  void set_scale(int scale) override;

 private:
  QFont font_;
  int ascent_ = 0;
};

}  // namespace tavlenor::platform::qt
