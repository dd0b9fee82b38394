#pragma once
// What the views show of a recording and its analysis at one moment: their place on the time
// axis (zoom and scroll position), the F0 display range, and the recording and its tracks reduced
// to one value per view column at the zoom. The shell owns one per open document and rebuilds its
// columns after a load, a track edit, a tracker re-run and a zoom step.

#include <cstdint>
#include <vector>

#include "core/content.h"
#include "core/recording.h"
#include "ui/geometry.h"

namespace tavlenor::ui {

// The F0 display range in Hz: whole hundreds around the voiced values.
struct F0Axis {
  int32_t f0_axis_top = 0;
  int32_t f0_axis_bottom = 0;
};

// `f0_axis_bottom` and `f0_axis_top` from `f0_track`.
F0Axis build_f0_axis(const Analysis& analysis);

// How the columns are laid out: the columns over which zoom 0 spreads the recording (its blocks
// per column follow from them), the data columns a view shows, and the rows of the F0 and volume
// panels, in device pixels. At a scale of 2 the zoom spreads the recording over twice the columns
// and the panels have twice the rows.
struct ColumnLayout {
  int32_t zoom_columns = 754;
  int32_t visible_columns = 753;
  int32_t f0_rows = 102;
  int32_t volume_rows = 91;
  int32_t scale = 1;

  bool operator==(const ColumnLayout&) const = default;
};

// The layout of the columns of views in `geometry`.
ColumnLayout column_layout(const WindowGeometry& geometry);

// The F0 panel's mapping of frequencies to rows on `axis` for a panel of `rows` rows: the rows per
// Hz and the bottom value, in single precision, and the row of a value (rows from the top, outside
// the panel for values outside the axis).
struct F0Rows {
  float scale = 0;
  float bottom = 0;
  int32_t rows = 0;
  int32_t row(float hz) const;
};
F0Rows f0_rows(const F0Axis& axis, int32_t rows);

// The values of a column that holds nothing at the smallest size: rows just outside their panels,
// so that they draw nothing visible.
constexpr uint8_t kEnvelopeFill = 65;
constexpr int32_t kF0RowFill = 102;
constexpr int16_t kVolumeRowFill = 91;

// One view column: the extremes of the waveform's envelope over its blocks (envelope levels: at a
// scale of 2 a level is two rows of the waveform panel), and the rows of the F0 and volume curves.
// (The F0 row first: eight bytes a column.)
struct ColumnValues {
  int32_t f0_row = kF0RowFill;
  uint8_t high = kEnvelopeFill;
  uint8_t low = kEnvelopeFill;
  int16_t volume_row = kVolumeRowFill;

  bool operator==(const ColumnValues&) const = default;
};

// The values of a column that holds nothing in `layout`.
ColumnValues fill_column(const ColumnLayout& layout);

// How many columns are built. Up to `whole_columns` columns they are built whole; beyond that
// (deep zooms of long recordings) only a window around the view is: the visible columns and
// `margin` columns on either side, moved when the view leaves it. Every column holds the same
// values either way, as each depends on its own blocks and frames only.
struct ViewCacheLimits {
  int64_t whole_columns = int64_t{755} << 5;  // 32 screens of the smallest window, about 190 kB
  int64_t margin = 2 * 753;                   // two of its screens on either side of the view
};

// What the columns are built from.
struct ViewSource {
  const Recording& recording;
  const Analysis& analysis;
};

// The columns of the zoom are 0 .. view_columns() - 1. The cache holds the values of one range of
// them, held_first() .. held_end() - 1, which always lies within the zoom's columns; a column
// outside the range reads as the fill values.
class ViewCache {
 public:
  int32_t zoom() const { return zoom_; }
  // In units of 64 envelope blocks; it may lie before the recording's start or past its end.
  int32_t scroll_pos() const { return scroll_pos_; }
  const F0Axis& f0_axis() const { return f0_axis_; }
  int32_t view_columns() const { return view_columns_; }
  int32_t blocks_per_pixel() const { return blocks_per_pixel_; }

  const ColumnLayout& layout() const { return layout_; }

  // The time axis of the views over `recording`, for views that span `span_columns` columns from
  // client x `first_x`.
  TimeAxis time_axis(const Recording& recording, int32_t span_columns, int32_t first_x) const {
    return {recording.block_seconds,
            recording.block_count,
            blocks_per_pixel_,
            scroll_pos_,
            span_columns,
            first_x};
  }

  // Lays the columns out anew; true when their values change (rebuild them then). The visible
  // columns alone only say how many the next rebuild holds at least.
  bool set_layout(const ColumnLayout& layout);

  void scroll_to(int32_t scroll_pos) { scroll_pos_ = scroll_pos; }
  // The F0 range; the columns keep their rows until the next rebuild.
  void set_f0_axis(const F0Axis& axis) { f0_axis_ = axis; }
  void refresh_f0_axis(const Analysis& analysis) { set_f0_axis(build_f0_axis(analysis)); }

  // Builds the columns of the zoom afresh (all of them, or the window around the view).
  void rebuild(const ViewSource& source, const ViewCacheLimits& limits = {});
  // Steps to `zoom` and builds its columns.
  void zoom_to(int32_t zoom, const ViewSource& source, const ViewCacheLimits& limits = {});
  // Makes the cache hold the columns first .. last (those of them that exist), moving the window
  // when they lie outside it; does nothing when they are held already.
  void hold(const ViewSource& source, int64_t first, int64_t last,
            const ViewCacheLimits& limits = {});
  // Columns made elsewhere, the zoom's whole range 0 .. size - 1, at `blocks_per_pixel` blocks a
  // column (views drawn from values of their own).
  void set_columns(int32_t blocks_per_pixel, std::vector<ColumnValues> columns);

  // The first column the view shows: trunc(T0 / A) with the view start T0 and the column width A.
  int64_t first_visible_column(const Recording& recording) const;
  // Whether the zoom has column `v`.
  bool exists(int64_t v) const { return v >= 0 && v < view_columns_; }
  int64_t held_first() const { return held_first_; }
  int64_t held_end() const { return held_first_ + static_cast<int64_t>(columns_.size()); }
  const ColumnValues& column(int64_t v) const {
    return v >= held_first() && v < held_end() ? columns_[static_cast<size_t>(v - held_first_)]
                                               : fill_;
  }

 private:
  void build_columns(const ViewSource& source, int64_t from, int64_t to);
  void build_window(const ViewSource& source, int64_t first, int64_t last,
                    const ViewCacheLimits& limits);

  ColumnLayout layout_;
  ColumnValues fill_;
  int32_t zoom_ = 0;
  int32_t scroll_pos_ = 0;
  F0Axis f0_axis_;
  int32_t view_columns_ = 0;
  int32_t blocks_per_pixel_ = 0;
  int32_t held_first_ = 0;
  std::vector<ColumnValues> columns_;
};

// The first column a view shows: trunc(T0 / A) with the view start T0 and the column width A.
int64_t first_view_column(const TimeAxis& axis);

}  // namespace tavlenor::ui
