// The status line's fields: what they show, where, and that they never draw outside themselves.

#include "ui/status_line.h"

#include <gtest/gtest.h>

#include "support/fake_text_painter.h"
#include "support/fake_window.h"
#include "ui/composition.h"
#include "ui/palette.h"

namespace tavlenor::testing {
namespace {

using platform::Rect;
using ui::fit_line;
using ui::StatusField;
using ui::StatusLine;

TEST(FitLine, ShortensInTheMiddleWithWholeCharactersUntilItFits) {
  const FakeTextPainter text;  // 6 px an ASCII character, 12 any other
  struct Case {
    std::string line;
    int width;
    std::string fitted;
  };
  for (const Case& c : {
           Case{"song.vsq", 48, "song.vsq"},               // fits exactly
           Case{"a-very-long-name.vsq", 60, "a-ve….vsq"},  // 8 ASCII + the ellipsis
           Case{"音節を12個追加しました", 1000, "音節を12個追加しました"},  // kept whole
           Case{"あいうえおかきく", 66, "あい…きく"},  // never half a character
           Case{"abc", 5, ""},                         // not even the ellipsis
       }) {
    const std::string fitted = fit_line(c.line, c.width, text);
    EXPECT_EQ(fitted, c.fitted) << c.line;
    EXPECT_LE(text.text_width(fitted), c.width) << c.line;
  }
}

TEST(StatusLineFields, ShowWhatTheyAreGivenAndRepaintOnlyWhenThatChanges) {
  FakeWindow window;
  FakeTextPainter text;
  StatusLine status(window, &text);
  const Rect area = status.area(StatusField::last_operation);
  status.show(StatusField::last_operation, {"one", "two", "three"});
  EXPECT_EQ(status.lines(StatusField::last_operation), (std::vector<std::string>{"one", "two"}));
  EXPECT_TRUE(status.lines(StatusField::readout).empty());
  ASSERT_EQ(window.invalidated.size(), 1u);
  EXPECT_EQ(window.invalidated.front(), area);
  status.show(StatusField::last_operation, {"one", "two"});  // the same: nothing to repaint
  EXPECT_EQ(window.invalidated.size(), 1u);
  status.show(StatusField::readout, {"1.000秒"});
  EXPECT_EQ(window.invalidated.back(), status.area(StatusField::readout));
  status.clear(StatusField::readout);
  EXPECT_TRUE(status.lines(StatusField::readout).empty());
  EXPECT_EQ(window.invalidated.size(), 3u);

  // Each line's text starts inside its field; a long one was shortened to its width.
  text.calls.clear();
  status.show(StatusField::last_operation, {std::string(200, 'x')});
  ASSERT_EQ(text.calls.size(), 1u);
  EXPECT_LE(text.text_width(text.calls[0].text), area.right - area.left - 2);
  EXPECT_GE(text.calls[0].x, 0);
}

TEST(StatusLineFields, LieOnTheFrameClearOfTheControlsAndPanels) {
  // Both fields lie right of the last button of their row (x 550..600) and inside the panels'
  // right edge, within the row's frame bar.
  struct Row {
    StatusField field;
    int frame_top, frame_bottom;
  };
  for (const Row& row :
       {Row{StatusField::last_operation, 257, 300}, Row{StatusField::readout, 414, 452}}) {
    const Rect a = StatusLine::laid_out_area(row.field);
    EXPECT_GE(a.left, 601);
    EXPECT_LE(a.right, 788);
    EXPECT_GE(a.top, row.frame_top);
    EXPECT_LE(a.bottom, row.frame_bottom);
    EXPECT_GE(a.bottom - a.top, StatusLine::kLines * StatusLine::kLineHeight);
  }
}

TEST(StatusLineFields, ComposeIntoTheClientAreaOnlyWhereTheyLie) {
  FakeWindow window;
  FakeTextPainter text;
  StatusLine status(window, &text);
  platform::Raster client(ui::kClientWidth, ui::kClientHeight);
  client.fill_rect(0, 0, client.width(), client.height(), ui::palette::kBlue);
  status.compose(client, {0, 0, client.width(), client.height()});
  const Rect a = status.area(StatusField::readout);
  EXPECT_EQ(client.pixel(a.left, a.top), ui::palette::kFrameGrey);
  EXPECT_EQ(client.pixel(a.right - 1, a.bottom - 1), ui::palette::kFrameGrey);
  EXPECT_EQ(client.pixel(a.left - 1, a.top), ui::palette::kBlue);
  EXPECT_EQ(client.pixel(a.right, a.bottom - 1), ui::palette::kBlue);
  // A paint of another part leaves them alone.
  client.fill_rect(0, 0, client.width(), client.height(), ui::palette::kBlue);
  status.compose(client, {0, 0, a.left, client.height()});
  EXPECT_EQ(client.pixel(a.left, a.top), ui::palette::kBlue);
}

}  // namespace
}  // namespace tavlenor::testing
