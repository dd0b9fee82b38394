#pragma once
// The reductions of a recording and its analysis to one value per view column at a zoom level,
// and the F0 display range. The shell owns the results (its view state) and rebuilds them after a
// load, a track edit, a tracker re-run and a zoom change.

#include <cstdint>
#include <vector>

#include "core/content.h"
#include "core/geometry.h"
#include "core/recording.h"

namespace tavlenor {

// The F0 display range in Hz: whole hundreds around the voiced values.
struct F0Axis {
  int32_t f0_axis_top = 0;
  int32_t f0_axis_bottom = 0;
};

struct ViewCaches {
  int32_t view_columns = 0;
  int32_t blocks_per_pixel = 0;
  // The caches hold the columns view_first .. view_first + size - 1 of the view_columns: all of
  // them, or for deep zooms a window around the view.
  int32_t view_first = 0;
  std::vector<uint8_t> view_high;
  std::vector<uint8_t> view_low;
  std::vector<int32_t> view_f0_y;
  std::vector<int8_t> view_volume_y;
};

// `f0_axis_bottom` and `f0_axis_top` from `f0_track`.
F0Axis build_f0_axis(const Analysis& analysis);

// How much of the view caches is built. Up to `whole_columns` columns they are built whole; beyond
// that (deep zooms of long recordings) only a window around the view is: the visible columns and
// `margin` columns on either side, moved when the view leaves it. Every column holds the same
// values either way, as each depends on its own blocks and frames only.
struct ViewCacheLimits {
  int64_t whole_columns = int64_t{kSurfaceWidth} << 5;  // 32 screens, about 170 kB
  int64_t margin = 2 * kVisibleColumns;                 // two screens on either side of the view
};

// What the caches are built from.
struct ViewSource {
  const Recording& recording;
  const Analysis& analysis;
  const F0Axis& axis;
};

// Rebuilds `view_columns`, `blocks_per_pixel` and the four view caches at `zoom` (around the view
// that starts at `scroll_pos` when they are not built whole).
void build_view_caches(ViewCaches& caches, const ViewSource& source, int32_t zoom,
                       int32_t scroll_pos, const ViewCacheLimits& limits = {});

// Makes the caches hold the columns first .. last (those of them that exist), moving the window
// when they lie outside it; does nothing when they are held already.
void hold_view_columns(ViewCaches& caches, const ViewSource& source, int64_t first, int64_t last,
                       const ViewCacheLimits& limits = {});

// The first column the view shows: trunc(T0 / A) with the view start T0 and the column width A.
int64_t first_view_column(const TimeAxis& axis);

// Columns the view shows at once.
constexpr int kVisibleViewColumns = kVisibleColumns;

// The view-cache fill values: rows just outside their panels, so that they draw nothing visible.
constexpr uint8_t kEnvelopeFill = 65;
constexpr int32_t kF0RowFill = 102;
constexpr int8_t kVolumeRowFill = 91;

}  // namespace tavlenor
