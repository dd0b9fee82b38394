#pragma once
// The reductions of a recording and its analysis to one value per view column at a zoom level,
// and the F0 display range. The shell owns the results (its view state) and rebuilds them after a
// load, a track edit, a tracker re-run and a zoom change.

#include <cstdint>
#include <vector>

#include "core/content.h"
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
  std::vector<uint8_t> view_high;
  std::vector<uint8_t> view_low;
  std::vector<int32_t> view_f0_y;
  std::vector<int8_t> view_volume_y;
};

// `f0_axis_bottom` and `f0_axis_top` from `f0_track`.
F0Axis build_f0_axis(const Analysis& analysis);

// Rebuilds `view_columns`, `blocks_per_pixel` and the four view caches at `zoom`.
void build_view_caches(ViewCaches& caches, const Recording& recording, const Analysis& analysis,
                       const F0Axis& axis, int32_t zoom);

// The view-cache fill values: rows just outside their panels, so that they draw nothing visible.
constexpr uint8_t kEnvelopeFill = 65;
constexpr int32_t kF0RowFill = 102;
constexpr int8_t kVolumeRowFill = 91;

}  // namespace tavlenor
