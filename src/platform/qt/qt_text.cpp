#include "platform/qt/qt_text.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "platform/qt/qt_strings.h"

namespace tavlenor::platform::qt {

QFont label_font() {
  QFont font(QStringLiteral("AR PL UMing CN"));
  font.setPixelSize(12);
  font.setWeight(QFont::Normal);
  font.setItalic(false);
  font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoFontMerging));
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

}  // namespace tavlenor::platform::qt
