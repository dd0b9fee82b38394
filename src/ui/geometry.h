#pragma once
// The window's panels and the mapping between their columns and time, in one place: the zoom and
// view-cache arithmetic, the play cursor and the drawing and hit-testing of the views all use
// these numbers. The analysis uses none of them (its own are in core/analysis_constants.h): the
// panels may change without changing a saved or exported value.
//
// The client area is laid out once, at its smallest size (an 800 x 608 window); a larger window
// stretches that layout. Whatever lies right of the panels' right edge moves right by what the
// window grew in width, whatever lies below the F0 panel's bottom moves down by what it grew in
// height: the panels grow in width and the F0 panel in height, every control and label keeps its
// place beside its panel. On a screen of more device pixels per pixel (`scale` 2 on a HiDPI
// screen) every place and size is multiplied by the scale: the client area's image, the panels'
// surfaces and every coordinate the views and the mouse use are device pixels, and a panel holds
// one view column per device pixel. Lines (outlines, curves, ticks, the play cursor) stay one
// device pixel wide.

#include <cstdint>

#include "core/analysis_constants.h"
#include "platform/window.h"

namespace tavlenor::ui {

// Client area of the main window at its smallest (an 800 x 608 window with a caption, a menu bar
// and a thin border), in window pixels: every panel and frame bar lies inside it with a
// three-pixel margin.
inline constexpr int kClientWidth = 794;
inline constexpr int kClientHeight = 556;

// The layout at the smallest size: the right edge of the panels (the right frame bars start
// there) and the F0 panel's bottom.
inline constexpr int kPanelsRight = 788;
inline constexpr int kF0Bottom = 414;

// A panel: where its surface lies in the client area and how many rows it has.
struct PanelGeometry {
  int x;
  int y;
  int width;
  int rows;
  constexpr int bottom() const { return y + rows; }
  constexpr int right() const { return x + width; }
  friend bool operator==(const PanelGeometry&, const PanelGeometry&) = default;
};

// The panels at the smallest size, in window pixels. A panel's surface is 755 pixels wide; its
// first and last columns are its outline, the 753 between them data columns.
inline constexpr PanelGeometry kLaidOutRuler{33, 8, 755, 20};
inline constexpr PanelGeometry kLaidOutWaveform{33, 27, 755, 130};
inline constexpr PanelGeometry kLaidOutSyllables{33, 227, 755, 30};
inline constexpr PanelGeometry kLaidOutF0{33, 312, 755, 102};
inline constexpr PanelGeometry kLaidOutF0Scale{8, 312, 26, 102};
inline constexpr PanelGeometry kLaidOutVolume{33, 459, 755, 91};

// The client area at one size and scale. Made by window_geometry; all but `scale`, `grow_x` and
// `grow_y` in device pixels.
struct WindowGeometry {
  int scale = 1;
  // Window pixels wider and taller than the smallest client area.
  int grow_x = 0;
  int grow_y = 0;
  int width = 0;
  int height = 0;
  PanelGeometry ruler{}, waveform{}, syllables{}, f0{}, f0_scale{}, volume{};

  // A point of the layout at the smallest size, in window pixels, where this size puts it.
  constexpr int window_x(int laid_out_x) const {
    return laid_out_x >= kPanelsRight ? laid_out_x + grow_x : laid_out_x;
  }
  constexpr int window_y(int laid_out_y) const {
    return laid_out_y >= kF0Bottom ? laid_out_y + grow_y : laid_out_y;
  }
  // The same in device pixels.
  constexpr int x(int laid_out_x) const { return window_x(laid_out_x) * scale; }
  constexpr int y(int laid_out_y) const { return window_y(laid_out_y) * scale; }
  // A rectangle of the smallest layout, in device pixels.
  constexpr platform::Rect place(const platform::Rect& r) const {
    return {x(r.left), y(r.top), x(r.right), y(r.bottom)};
  }
  // A length of the smallest layout that does not stretch (a label's offset, a box's height).
  constexpr int px(int length) const { return length * scale; }
  constexpr PanelGeometry place(const PanelGeometry& p) const {
    return {x(p.x), y(p.y), x(p.x + p.width) - x(p.x), y(p.y + p.rows) - y(p.y)};
  }

  // A panel surface's width: its outline's two columns and the data columns between them.
  constexpr int32_t surface_width() const { return waveform.width; }
  // The columns one view spans (the data columns and the right outline's): the scroll bar's page
  // and the follow-playback centre are counted in them.
  constexpr int32_t span_columns() const { return surface_width() - 1; }
  // The data columns, drawn at surface columns 1 .. visible_columns().
  constexpr int32_t visible_columns() const { return surface_width() - 2; }
  // Client x of view column 0 (the first data column).
  constexpr int first_data_x() const { return waveform.x + 1; }
  // The waveform's zero line: the envelopes are drawn one envelope level every `scale` rows.
  constexpr int waveform_zero_row() const { return kEnvelopeZeroLevel * scale; }

  friend bool operator==(const WindowGeometry&, const WindowGeometry&) = default;
};

// The geometry of a client area `width` x `height` window pixels (at least the smallest size) at
// `scale` device pixels per window pixel.
constexpr WindowGeometry window_geometry(int width, int height, int scale) {
  WindowGeometry g;
  g.scale = scale < 1 ? 1 : scale;
  g.grow_x = width > kClientWidth ? width - kClientWidth : 0;
  g.grow_y = height > kClientHeight ? height - kClientHeight : 0;
  g.width = (kClientWidth + g.grow_x) * g.scale;
  g.height = (kClientHeight + g.grow_y) * g.scale;
  g.ruler = g.place(kLaidOutRuler);
  g.waveform = g.place(kLaidOutWaveform);
  g.syllables = g.place(kLaidOutSyllables);
  g.f0 = g.place(kLaidOutF0);
  g.f0_scale = g.place(kLaidOutF0Scale);
  g.volume = g.place(kLaidOutVolume);
  return g;
}

// The smallest window at one device pixel per pixel.
inline constexpr WindowGeometry kSmallestGeometry = window_geometry(kClientWidth, kClientHeight, 1);
static_assert(kLaidOutWaveform.rows == 2 * kEnvelopeZeroLevel);
static_assert(kSmallestGeometry.visible_columns() == 753);

// The scroll bar counts in units of 64 envelope blocks.
inline constexpr int32_t kBlocksPerScrollUnit = 64;

// The time of view column 0: `scroll_pos` scroll units of 64 blocks, in single precision.
inline float view_start_seconds(int32_t scroll_pos, float block_seconds) {
  return static_cast<float>(int64_t{scroll_pos} * kBlocksPerScrollUnit) * block_seconds;
}

// The seconds one view column spans at `blocks_per_pixel`.
inline float column_seconds(int32_t blocks_per_pixel, float block_seconds) {
  return static_cast<float>(blocks_per_pixel) * block_seconds;
}

// The time axis of the views at one moment: the recording's blocks, the zoom's blocks per column
// and the scroll position, and where the view lies: the columns it spans and the client x of its
// column 0 (as WindowGeometry gives them).
struct TimeAxis {
  float block_seconds = 0;
  int32_t block_count = 0;
  int32_t blocks_per_pixel = 0;
  int32_t scroll_pos = 0;
  int32_t span_columns = kSmallestGeometry.span_columns();
  int32_t first_x = kSmallestGeometry.first_data_x();

  float start_seconds() const { return view_start_seconds(scroll_pos, block_seconds); }
  float seconds_per_column() const { return column_seconds(blocks_per_pixel, block_seconds); }
  // The data columns, and the one the view is centred on.
  int32_t visible_columns() const { return span_columns - 1; }
  int32_t centre_column() const { return span_columns / 2; }
};

}  // namespace tavlenor::ui
