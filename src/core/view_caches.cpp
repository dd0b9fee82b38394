#include "core/view_caches.h"

#include "core/numeric.h"

#include <algorithm>

namespace tavlenor {
namespace {


void reduce_envelope(VoiceDocument& d, float column_seconds) {
  const int32_t per_column = trunc_to_int(column_seconds / d.block_seconds);
  for (int32_t i = 0; i < d.view_columns; ++i) {
    const int32_t j0 = trunc_to_int(static_cast<float>(i) * column_seconds / d.block_seconds);
    if (j0 >= d.block_count) break;
    uint8_t high = 65;
    uint8_t low = 65;
    const int32_t end = static_cast<int32_t>(std::min<int64_t>(int64_t{j0} + per_column, d.block_count));
    for (int32_t j = j0; j < end; ++j) {
      high = std::min(high, d.envelope_high[j]);
      low = std::max(low, d.envelope_low[j]);
    }
    d.view_high[i] = high;
    d.view_low[i] = low;
  }
}

void reduce_tracks(VoiceDocument& d, float column_seconds) {
  if (!d.tracker) return;
  // Columns are times of the recording; the frame of a time follows the tracker's real step.
  const float frame_period = frame_clock(d).interval();
  const int32_t frames = readable_frames(d);
  const int32_t per_column = trunc_to_int(column_seconds / frame_period);
  const float scale = 102.0f / static_cast<float>(int64_t{d.f0_axis_top} - d.f0_axis_bottom);
  const auto bottom = static_cast<float>(d.f0_axis_bottom);
  for (int32_t i = 0; i < d.view_columns; ++i) {
    const int32_t f = trunc_to_int(static_cast<float>(i) * column_seconds / frame_period);
    if (f >= frames) break;
    float g = 0;
    float w = 0;
    if (per_column < 1) {
      g = d.f0_track[f];
      w = d.volume_track[f];
    } else {
      float f0_sum = 0;
      float volume_sum = 0;
      int voiced = 0;
      int summed = 0;
      const int32_t end = static_cast<int32_t>(std::min<int64_t>(int64_t{f} + per_column, frames));
      for (int32_t k = f; k < end; ++k) {
        f0_sum += d.f0_track[k];
        if (d.f0_track[k] != 0) ++voiced;
        volume_sum += d.volume_track[k];
        ++summed;
      }
      g = voiced > 0 ? f0_sum / static_cast<float>(voiced) : 0.0f;
      w = volume_sum / static_cast<float>(summed);
    }
    d.view_f0_y[i] = clamp_to_int(102 - int64_t{trunc_to_int(scale * (g - bottom))});
    d.view_volume_y[i] = static_cast<int8_t>(90 - trunc_to_int(w * 0.91f));
  }
}

}  // namespace

void build_f0_axis(VoiceDocument& d) {
  float top = 0;
  float bottom = 1000;
  const int32_t frames = std::min<int32_t>(std::max(frame_count(d), 0),
                                           static_cast<int32_t>(d.f0_track.size()));
  for (int32_t m = 0; m < frames; ++m) {
    const float v = d.f0_track[m];
    if (v > top) top = v;
    if (v > 0 && v < bottom) bottom = v;
  }
  d.f0_axis_bottom = trunc_to_int(trunc_to_int(bottom / 100.0f) * 100.0);
  d.f0_axis_top = trunc_to_int((static_cast<double>(trunc_to_int(top / 100.0f)) + 1) * 100.0);
  if (d.ports.listener) d.ports.listener->f0_axis_changed(d);
}

void build_view_caches(VoiceDocument& d) {
  d.view_columns = 755 << d.zoom;
  const auto columns = static_cast<size_t>(d.view_columns);
  d.view_high.assign(columns, kEnvelopeFill);
  d.view_low.assign(columns, kEnvelopeFill);
  d.view_f0_y.assign(columns, kF0RowFill);
  d.view_volume_y.assign(columns, kVolumeRowFill);

  d.blocks_per_pixel = ((d.block_count / 754) >> d.zoom) + 1;
  const float column_seconds = static_cast<float>(d.blocks_per_pixel) * d.block_seconds;
  if (d.block_seconds > 0) reduce_envelope(d, column_seconds);
  reduce_tracks(d, column_seconds);
}

}  // namespace tavlenor
