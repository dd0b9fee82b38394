// The client area's geometry at other sizes and scales: the smallest window keeps the layout it
// was drawn in, a larger one stretches it (panels wider, the F0 panel taller, everything beside
// them in its place), a scale multiplies it; the time axis and the mouse follow the panels.

#include <gtest/gtest.h>

#include "ui/geometry.h"
#include "ui/status_line.h"
#include "ui/time_axis.h"
#include "ui/view_cache.h"

namespace tavlenor::ui {
namespace {

using platform::Rect;

TEST(WindowGeometry, TheSmallestWindowKeepsItsLayout) {
  const WindowGeometry g = window_geometry(kClientWidth, kClientHeight, 1);
  EXPECT_EQ(g, kSmallestGeometry);
  EXPECT_EQ(g.width, 794);
  EXPECT_EQ(g.height, 556);
  EXPECT_EQ(g.ruler, (PanelGeometry{33, 8, 755, 20}));
  EXPECT_EQ(g.waveform, (PanelGeometry{33, 27, 755, 130}));
  EXPECT_EQ(g.syllables, (PanelGeometry{33, 227, 755, 30}));
  EXPECT_EQ(g.f0, (PanelGeometry{33, 312, 755, 102}));
  EXPECT_EQ(g.f0_scale, (PanelGeometry{8, 312, 26, 102}));
  EXPECT_EQ(g.volume, (PanelGeometry{33, 459, 755, 91}));
  EXPECT_EQ(g.surface_width(), 755);
  EXPECT_EQ(g.span_columns(), 754);
  EXPECT_EQ(g.visible_columns(), 753);
  EXPECT_EQ(g.first_data_x(), 34);
  EXPECT_EQ(g.waveform_zero_row(), 65);
  // Sizes below the smallest (a window manager's first guess) lay out as the smallest.
  EXPECT_EQ(window_geometry(600, 400, 0), kSmallestGeometry);
  const ColumnLayout columns = column_layout(g);
  EXPECT_EQ(columns, ColumnLayout{});
  EXPECT_EQ(fill_column(columns), ColumnValues{});
}

TEST(WindowGeometry, ALargerWindowWidensThePanelsAndHeightensTheF0Panel) {
  // The window 1600 x 1000 in the frame of the 800 x 608 one.
  const WindowGeometry g = window_geometry(1594, 948, 1);
  const int wider = 800;
  const int taller = 392;
  for (const PanelGeometry* p : {&g.ruler, &g.waveform, &g.syllables, &g.f0, &g.volume}) {
    EXPECT_EQ(p->x, 33);
    EXPECT_EQ(p->width, 755 + wider);
  }
  EXPECT_EQ(g.waveform.rows, 130);  // one envelope level a row, whatever the size
  EXPECT_EQ(g.f0, (PanelGeometry{33, 312, 755 + wider, 102 + taller}));
  EXPECT_EQ(g.f0_scale, (PanelGeometry{8, 312, 26, 102 + taller}));
  EXPECT_EQ(g.volume, (PanelGeometry{33, 459 + taller, 755 + wider, 91}));
  EXPECT_EQ(g.volume.bottom() + 6, g.height);  // its frame bar and the margin below it
  // What lies beside the panels keeps its place: left of their right edge and above the F0
  // panel's bottom as it was, else moved with them.
  EXPECT_EQ(g.place(Rect{700, 185, 750, 210}), (Rect{700, 185, 750, 210}));
  EXPECT_EQ(g.place(Rect{550, 419, 600, 444}), (Rect{550, 419 + taller, 600, 444 + taller}));
  EXPECT_EQ(g.place(Rect{34, 157, 788, 175}), (Rect{34, 157, 788 + wider, 175}));
  EXPECT_EQ(g.place(Rect{788, 8, 791, 175}), (Rect{788 + wider, 8, 791 + wider, 175}));
  // At the same zoom the columns are the same; the view holds more of them.
  const ColumnLayout columns = column_layout(g);
  EXPECT_EQ(columns.zoom_columns, 754);
  EXPECT_EQ(columns.visible_columns, 753 + wider);
  EXPECT_EQ(columns.f0_rows, 102 + taller);
  EXPECT_EQ(fill_column(columns).f0_row, 102 + taller);
}

TEST(WindowGeometry, AScaleOfTwoDoublesEveryPlaceAndSize) {
  const WindowGeometry one = window_geometry(1000, 700, 1);
  const WindowGeometry two = window_geometry(1000, 700, 2);
  EXPECT_EQ(two.width, 2 * one.width);
  EXPECT_EQ(two.height, 2 * one.height);
  const auto doubled = [](const PanelGeometry& p) {
    return PanelGeometry{2 * p.x, 2 * p.y, 2 * p.width, 2 * p.rows};
  };
  EXPECT_EQ(two.ruler, doubled(one.ruler));
  EXPECT_EQ(two.waveform, doubled(one.waveform));
  EXPECT_EQ(two.syllables, doubled(one.syllables));
  EXPECT_EQ(two.f0, doubled(one.f0));
  EXPECT_EQ(two.f0_scale, doubled(one.f0_scale));
  EXPECT_EQ(two.volume, doubled(one.volume));
  // One-pixel outlines: the data columns are all but two of the device pixels.
  EXPECT_EQ(two.visible_columns(), two.surface_width() - 2);
  EXPECT_EQ(two.first_data_x(), 67);
  EXPECT_EQ(two.waveform_zero_row(), 130);
  EXPECT_EQ(two.px(13), 26);
  // Zoom 0 spreads the recording over twice the columns: each column is half a window pixel, and
  // the view shows the same seconds as at a scale of one.
  const ColumnLayout columns = column_layout(two);
  EXPECT_EQ(columns.zoom_columns, 2 * 754);
  EXPECT_EQ(columns.f0_rows, 2 * one.f0.rows);
  EXPECT_EQ(columns.volume_rows, 182);
  EXPECT_EQ(columns.scale, 2);
}

// The time axis and the mouse regions of the views in `g`.
TimeAxis axis_in(const WindowGeometry& g) {
  return {0.001f, 20000, 8, 0, g.span_columns(), g.first_data_x()};
}

TEST(WindowGeometry, TheTimeAxisAndTheMouseFollowThePanels) {
  const WindowGeometry smallest = kSmallestGeometry;
  const WindowGeometry wide = window_geometry(1594, 948, 1);
  const WindowGeometry sharp = window_geometry(kClientWidth, kClientHeight, 2);
  // One view width of scroll units, the end of the recording at the right edge and the centre.
  EXPECT_EQ(scroll_page(axis_in(smallest)), 8 * 754 / 64);
  EXPECT_EQ(scroll_page(axis_in(wide)), 8 * 1554 / 64);
  EXPECT_EQ(scroll_limit(axis_in(wide)), (20000 - 8 * 1554) / 64);
  EXPECT_EQ(axis_in(wide).centre_column(), 777);
  EXPECT_EQ(axis_in(sharp).centre_column(), 754);
  // A time lies under the same column of every width.
  EXPECT_EQ(x_to_seconds(axis_in(wide), 134), x_to_seconds(axis_in(smallest), 134));
  EXPECT_EQ(x_to_seconds(axis_in(sharp), 68), 8 * 0.001f);
  for (const WindowGeometry* g : {&smallest, &wide, &sharp}) {
    SCOPED_TRACE(g->width);
    EXPECT_TRUE(in_curve_panel(*g, g->f0.bottom()));
    EXPECT_FALSE(in_curve_panel(*g, g->f0.bottom() + 1));
    EXPECT_TRUE(in_curve_panel(*g, g->volume.y));
    EXPECT_TRUE(in_syllable_lane(*g, g->syllables.y));
    EXPECT_TRUE(in_press_columns(*g, g->waveform.right()));
    EXPECT_FALSE(in_press_columns(*g, g->waveform.right() + 1));
    // An edge's hot zone reaches less than three window pixels either side of its column.
    const int at = g->waveform.x + 100;
    EXPECT_TRUE(hits_edge(*g, 100, at - g->px(3) + 1));
    EXPECT_FALSE(hits_edge(*g, 100, at - g->px(3)));
    EXPECT_TRUE(hits_edge(*g, 100, at + g->px(3) - 1));
    EXPECT_FALSE(hits_edge(*g, 100, at + g->px(3)));
  }
}

TEST(WindowGeometry, TheStatusFieldsStayBesideTheirButtonsAndReachTheRightEdge) {
  for (const WindowGeometry& g :
       {kSmallestGeometry, window_geometry(1594, 948, 1), window_geometry(1200, 800, 2)}) {
    const Rect readout = g.place(StatusLine::laid_out_area(StatusField::readout));
    const Rect last = g.place(StatusLine::laid_out_area(StatusField::last_operation));
    EXPECT_EQ(readout.right, g.waveform.right());
    EXPECT_EQ(last.right, g.waveform.right());
    // Below the F0 panel, above the volume panel's frame; below the syllable lane.
    EXPECT_GT(readout.top, g.f0.bottom());
    EXPECT_LT(readout.bottom, g.volume.y - g.px(4));
    EXPECT_GT(last.top, g.syllables.bottom());
  }
}

}  // namespace
}  // namespace tavlenor::ui
