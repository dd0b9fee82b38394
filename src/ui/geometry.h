#pragma once
// The window's panels and the mapping between their columns and time, in one place: the zoom and
// view-cache arithmetic, the play cursor and the drawing and hit-testing of the views all use
// these numbers. The analysis uses none of them (its own are in core/analysis_constants.h): the
// panels may change without changing a saved or exported value.

#include <cstdint>

#include "core/analysis_constants.h"

namespace tavlenor::ui {

// Client area of the main window (an 800 x 608 window with a caption, a menu bar and a thin fixed
// border): every panel and frame bar lies inside it with a three-pixel margin.
inline constexpr int kClientWidth = 794;
inline constexpr int kClientHeight = 556;

// Columns. A panel's surface is 755 pixels wide; the zoom geometry spans 754 columns (at zoom 0
// one column holds block_count / 754 blocks, rounded down, and one more) and 753 data columns are
// drawn, 1..753 of the surface. The view is centred on column 377.
inline constexpr int32_t kSurfaceWidth = 755;
inline constexpr int32_t kZoomColumns = 754;
inline constexpr int32_t kVisibleColumns = 753;
inline constexpr int32_t kCentreColumn = 377;

// The scroll bar counts in units of 64 envelope blocks.
inline constexpr int32_t kBlocksPerScrollUnit = 64;

// Client x of the panels' left edge, and of view column 0 (the first data column).
inline constexpr int kPanelX = 33;
inline constexpr int kFirstDataX = 34;

// A panel: where its surface lies in the client area and how many rows it has.
struct PanelGeometry {
  int x;
  int y;
  int width;
  int rows;
  int bottom() const { return y + rows; }
};

inline constexpr PanelGeometry kRulerPanel{kPanelX, 8, kSurfaceWidth, 20};
inline constexpr PanelGeometry kWaveformPanel{kPanelX, 27, kSurfaceWidth, 130};
inline constexpr PanelGeometry kSyllablePanel{kPanelX, 227, kSurfaceWidth, 30};
inline constexpr PanelGeometry kF0Panel{kPanelX, 312, kSurfaceWidth, 102};
inline constexpr PanelGeometry kF0ScalePanel{8, 312, 26, 102};
inline constexpr PanelGeometry kVolumePanel{kPanelX, 459, kSurfaceWidth, 91};

// The waveform's zero line: the envelopes are drawn as they are, one envelope level a row.
inline constexpr int kWaveformZeroRow = kEnvelopeZeroLevel;
static_assert(kWaveformPanel.rows == 2 * kEnvelopeZeroLevel);

// The time of view column 0: `scroll_pos` scroll units of 64 blocks, in single precision.
inline float view_start_seconds(int32_t scroll_pos, float block_seconds) {
  return static_cast<float>(int64_t{scroll_pos} * kBlocksPerScrollUnit) * block_seconds;
}

// The seconds one view column spans at `blocks_per_pixel`.
inline float column_seconds(int32_t blocks_per_pixel, float block_seconds) {
  return static_cast<float>(blocks_per_pixel) * block_seconds;
}

// The time axis of the views at one moment: the recording's blocks, the zoom's blocks per column
// and the scroll position.
struct TimeAxis {
  float block_seconds = 0;
  int32_t block_count = 0;
  int32_t blocks_per_pixel = 0;
  int32_t scroll_pos = 0;

  float start_seconds() const { return view_start_seconds(scroll_pos, block_seconds); }
  float seconds_per_column() const { return column_seconds(blocks_per_pixel, block_seconds); }
};

}  // namespace tavlenor::ui
