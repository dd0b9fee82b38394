#include "platform/qt/qt_text.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>

#include "platform/qt/qt_strings.h"

namespace tavlenor::platform::qt {
namespace {

// Where the period's dot starts in its advance: the column the face's own period stands in.
constexpr int kPeriodColumn = 1;

}  // namespace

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
  // The face's 12-px period is a one-pixel stroke two rows high, which reads as a comma ("1,000"):
  // each period is drawn as a dot of 2 x 2 pixels on the baseline instead, in the period's own
  // advance, so that widths and every other glyph stay the face's.
  const QString whole = to_qstring(utf8);
  const QFontMetrics metrics(font_);
  qsizetype from = 0;
  for (qsizetype at = whole.indexOf(QLatin1Char('.')); at >= 0;
       at = whole.indexOf(QLatin1Char('.'), from)) {
    painter.drawText(x + metrics.horizontalAdvance(whole.left(from)), y + ascent_,
                     whole.mid(from, at - from));
    const int cell = x + metrics.horizontalAdvance(whole.left(at));
    painter.fillRect(cell + kPeriodColumn, y + ascent_ - 2, 2, 2, painter.pen().color());
    from = at + 1;
  }
  painter.drawText(x + metrics.horizontalAdvance(whole.left(from)), y + ascent_, whole.mid(from));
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
