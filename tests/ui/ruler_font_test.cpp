// The ruler's layout tests measure labels with the fake text painter; the label font must
// measure them the same.

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tavlenor::testing
