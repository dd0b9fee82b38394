// The ruler's layout tests measure labels with the fake text painter; the label font must
// measure them the same.

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <string_view>

#include "platform/qt/qt_text.h"
#include "support/fake_text_painter.h"
#include "ui/render.h"

namespace tavlenor::testing {
namespace {

TEST(RulerFont, MeasuresRulerLabelsAsTheLayoutTestsDo) {
  platform::qt::QtTextPainter font;
  FakeTextPainter fake;
  for (const float seconds : {0.0f, 0.005f, 9.5f, 99.975f, 180.0f, 1000.0f, 7200.0f, 536870.0f}) {
    const std::string label = ui::ruler_label(seconds);
    EXPECT_EQ(font.text_width(label), fake.text_width(label)) << label;
  }
  EXPECT_EQ(font.text_width("あ"), fake.text_width("あ"));
}

// The face's own 12-px period is a stroke one pixel wide and two high beside the digit, which
// reads as a comma ("1,000"); the label font draws a square dot of 2 x 2 on the baseline in the
// period's advance, and leaves the digits as the face draws them.
TEST(LabelFont, DrawsThePeriodAsASquareDotOnTheBaseline) {
  platform::qt::QtTextPainter font;
  const int ascent = QFontMetrics(platform::qt::label_font()).ascent();
  const auto ink = [&font](std::string_view text) {
    platform::Raster r(40, 16);
    r.fill_rect(0, 0, 40, 16, {255, 255, 255});
    font.draw_text(r, 0, 0, text, {0, 0, 0});
    return r;
  };
  constexpr platform::Rgb kInk{0, 0, 0};
  const platform::Raster point = ink("1.0");
  const platform::Raster blank = ink("1 0");
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 40; ++x) {
      const bool dot = (x == 7 || x == 8) && (y == ascent - 2 || y == ascent - 1);
      const bool black = point.pixel(x, y) == kInk;
      // Outside the dot the text is the face's own, as with a blank in the period's place.
      EXPECT_EQ(black, dot || blank.pixel(x, y) == kInk) << "column " << x << " row " << y;
    }
  }
  EXPECT_EQ(font.text_width("1.0"), font.text_width("1 0"));
}

}  // namespace
}  // namespace tavlenor::testing
