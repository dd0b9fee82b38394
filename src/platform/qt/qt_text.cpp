#include "platform/qt/qt_text.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>

#include "platform/qt/qt_strings.h"

namespace tavlenor::platform::qt {

QStringList label_font_families() {
  // UMing CN: simplified hanzi and kana with crisp 12-px bitmaps; UMing TW: traditional forms;
  // IPAexMincho: the Japanese kanji (shinjitai) the Chinese faces lack, in a matching Mincho.
  return {QStringLiteral("AR PL UMing CN"), QStringLiteral("AR PL UMing TW"),
          QStringLiteral("IPAexMincho")};
}

QFont label_font() {
  QFont font;
  font.setFamilies(label_font_families());
  font.setPixelSize(12);
  font.setWeight(QFont::Normal);
  font.setItalic(false);
  // Font merging stays on: with NoFontMerging Qt uses the first family alone and draws a box for
  // every kanji it lacks (択, 囲, 変). Merged, each character still comes from the first family
  // that has it, so everything UMing covers keeps its 12-px bitmaps.
  font.setStyleStrategy(QFont::NoAntialias);
  return font;
}

QtTextPainter::QtTextPainter() : font_(label_font()), ascent_(QFontMetrics(font_).ascent()) {}

void QtTextPainter::draw_text(Raster& target, int x, int y, std::string_view utf8, Rgb colour) {
  if (target.width() == 0 || target.height() == 0 || utf8.empty()) return;
  QImage image(reinterpret_cast<uchar*>(target.data()), target.width(), target.height(),
               target.stride_bytes(), QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setFont(font_);
  painter.setPen(QColor(colour.r, colour.g, colour.b));
  painter.setBackgroundMode(Qt::TransparentMode);
  painter.drawText(x, y + ascent_, to_qstring(utf8));
}

void QtTextPainter::set_scale(int scale) {
  font_ = label_font();
  font_.setPixelSize(font_.pixelSize() * std::max(scale, 1));
  ascent_ = QFontMetrics(font_).ascent();
}

int QtTextPainter::text_width(std::string_view utf8) const {
  return QFontMetrics(font_).horizontalAdvance(to_qstring(utf8));
}

}  // namespace tavlenor::platform::qt
