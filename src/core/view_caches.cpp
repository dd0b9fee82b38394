#include "core/view_caches.h"

#include <algorithm>

#include "core/document.h"
#include "core/geometry.h"
#include "core/numeric.h"

namespace tavlenor {
namespace {

void reduce_envelope(ViewCaches& c, const Recording& r, float column_seconds) {
  const int32_t per_column = trunc_to_int(column_seconds / r.block_seconds);
  for (int32_t i = 0; i < c.view_columns; ++i) {
    const int32_t j0 = trunc_to_int(static_cast<float>(i) * column_seconds / r.block_seconds);
    if (j0 >= r.block_count) break;
    uint8_t high = 65;
    uint8_t low = 65;
    const int32_t end = static_cast<int32_t>(std::min<int64_t>(int64_t{j0} + per_column, r.block_count));
    for (int32_t j = j0; j < end; ++j) {
      high = std::min(high, r.envelope_high[j]);
      low = std::max(low, r.envelope_low[j]);
    }
    c.view_high[i] = high;
    c.view_low[i] = low;
  }
}

void reduce_tracks(ViewCaches& c, const Recording& r, const Analysis& a, const F0Axis& axis,
                   float column_seconds) {
  if (!(a.frame_period > 0)) return;  // no analysis yet
  // Columns are times of the recording; the frame of a time follows the tracker's real step.
  const float frame_period = frame_clock(r, a).interval();
  const int32_t frames = readable_frames(a);
  const int32_t per_column = trunc_to_int(column_seconds / frame_period);
  const float scale =
      static_cast<float>(kF0Panel.rows) / static_cast<float>(int64_t{axis.f0_axis_top} - axis.f0_axis_bottom);
  const auto bottom = static_cast<float>(axis.f0_axis_bottom);
  for (int32_t i = 0; i < c.view_columns; ++i) {
    const int32_t f = trunc_to_int(static_cast<float>(i) * column_seconds / frame_period);
    if (f >= frames) break;
    float g = 0;
    float w = 0;
    if (per_column < 1) {
      g = a.f0_track[f];
      w = a.volume_track[f];
    } else {
      float f0_sum = 0;
      float volume_sum = 0;
      int voiced = 0;
      int summed = 0;
      const int32_t end = static_cast<int32_t>(std::min<int64_t>(int64_t{f} + per_column, frames));
      for (int32_t k = f; k < end; ++k) {
        f0_sum += a.f0_track[k];
        if (a.f0_track[k] != 0) ++voiced;
        volume_sum += a.volume_track[k];
        ++summed;
      }
      g = voiced > 0 ? f0_sum / static_cast<float>(voiced) : 0.0f;
      w = volume_sum / static_cast<float>(summed);
    }
    c.view_f0_y[i] = clamp_to_int(kF0Panel.rows - int64_t{trunc_to_int(scale * (g - bottom))});
    c.view_volume_y[i] = static_cast<int8_t>(90 - trunc_to_int(w * 0.91f));
  }
}

}  // namespace

F0Axis build_f0_axis(const Analysis& a) {
  float top = 0;
  float bottom = 1000;
  const int32_t frames =
      std::min<int32_t>(std::max(a.frame_count, 0), static_cast<int32_t>(a.f0_track.size()));
  for (int32_t m = 0; m < frames; ++m) {
    const float v = a.f0_track[m];
    if (v > top) top = v;
    if (v > 0 && v < bottom) bottom = v;
  }
  F0Axis axis;
  axis.f0_axis_bottom = trunc_to_int(trunc_to_int(bottom / 100.0f) * 100.0);
  axis.f0_axis_top = trunc_to_int((static_cast<double>(trunc_to_int(top / 100.0f)) + 1) * 100.0);
  return axis;
}

void build_view_caches(ViewCaches& c, const Recording& r, const Analysis& a, const F0Axis& axis,
                       int32_t zoom) {
  c.view_columns = kSurfaceWidth << zoom;
  const auto columns = static_cast<size_t>(c.view_columns);
  c.view_high.assign(columns, kEnvelopeFill);
  c.view_low.assign(columns, kEnvelopeFill);
  c.view_f0_y.assign(columns, kF0RowFill);
  c.view_volume_y.assign(columns, kVolumeRowFill);
  c.blocks_per_pixel = ((r.block_count / kZoomColumns) >> zoom) + 1;
  const float seconds = column_seconds(c.blocks_per_pixel, r.block_seconds);
  if (r.block_seconds > 0) reduce_envelope(c, r, seconds);
  reduce_tracks(c, r, a, axis, seconds);
}

}  // namespace tavlenor
