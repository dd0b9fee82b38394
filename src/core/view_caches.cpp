/*
 * Reduces the block envelopes and the F0 and volume tracks to one value per view column, and picks
 * the F0 range they are drawn in. A rebuild first sets the column count and the blocks per pixel,
 * then builds all columns or a window around the view; a later request for other columns relies on
 * those two values and may move the window. Both ways end in the same builder, which lays down
 * fill values and lets the reductions overwrite the columns that have data. Column i is stored at
 * index i - view_first.
 */
#include "core/view_caches.h"

#include <algorithm>
#include <cstring>

#include "core/document.h"
#include "core/numeric.h"

namespace tavlenor {
namespace {

// Sixteen bytes compared at once: the columns of shallow zooms span thousands of blocks.
typedef uint8_t Bytes __attribute__((vector_size(16)));

// The smallest (or, with Highest, the largest) of start and p[0 .. n - 1].
template <bool Highest>
uint8_t extreme(const uint8_t* p, size_t n, uint8_t start) {
  // Works on single bytes and on whole vectors alike: a vector comparison gives a mask, and ?:
  // then picks lane by lane.
  const auto pick = [](auto a, auto b) { return Highest ? (a > b ? a : b) : (a < b ? a : b); };
  uint8_t m = start;
  size_t k = 0;
  if (n >= sizeof(Bytes)) {
    Bytes v = Bytes{} + start;
    for (; k + sizeof(Bytes) <= n; k += sizeof(Bytes)) {
      Bytes x;
      // memcpy because p + k need not be aligned to 16 bytes.
      std::memcpy(&x, p + k, sizeof x);
      v = pick(x, v);
    }
    // Folds the sixteen lanes into one value; the loop below takes the last n % 16 bytes, or all
    // of them when n is under 16.
    for (size_t l = 0; l < sizeof(Bytes); ++l) m = pick(m, v[l]);
  }
  for (; k < n; ++k) m = pick(m, p[k]);
  return m;
}

// The columns from..to - 1 of the caches, which hold the columns from view_first on.
void reduce_envelope(ViewCaches& c, const Recording& d, float column_seconds, int32_t from,
                     int32_t to) {
  const int32_t per_column = trunc_to_int(column_seconds / d.block_seconds);
  for (int32_t i = from; i < to; ++i) {
    // Computed from the column number, not by adding up steps, so a column gets the same blocks
    // whichever window it is built in.
    const int32_t j0 = trunc_to_int(static_cast<float>(i) * column_seconds / d.block_seconds);
    // Later columns start even further on, so they all keep their fill values.
    if (j0 >= d.block_count) break;
    const int32_t end =
        static_cast<int32_t>(std::min<int64_t>(int64_t{j0} + per_column, d.block_count));
    const auto from = static_cast<size_t>(j0);
    const auto count = static_cast<size_t>(std::max(end - j0, 0));
    // Rows count downwards, so the upper envelope is the smallest row and the lower one the
    // largest. Both start from the zero line, 65, which is also the result for an empty range.
    const uint8_t high = extreme<false>(d.envelope_high.data() + from, count, 65);
    const uint8_t low = extreme<true>(d.envelope_low.data() + from, count, 65);
    const auto at = static_cast<size_t>(i - c.view_first);
    c.view_high[at] = high;
    c.view_low[at] = low;
  }
}

void reduce_tracks(ViewCaches& c, const ViewSource& source, float column_seconds, int32_t from,
                   int32_t to) {
  const Analysis& d = source.analysis;
  if (!(d.frame_period > 0)) return;  // no analysis yet
  // Columns are times of the recording; the frame of a time follows the tracker's real step.
  const float frame_period = frame_clock(source.recording, d).interval();
  const int32_t frames = readable_frames(d);
  const int32_t per_column = trunc_to_int(column_seconds / frame_period);
  const F0Axis& axis = source.axis;
  // Rows per Hz; the difference is taken in 64 bits so that it cannot overflow.
  const float scale = static_cast<float>(kF0Panel.rows) /
                      static_cast<float>(int64_t{axis.f0_axis_top} - axis.f0_axis_bottom);
  const auto bottom = static_cast<float>(axis.f0_axis_bottom);
  for (int32_t i = from; i < to; ++i) {
    const int32_t f = trunc_to_int(static_cast<float>(i) * column_seconds / frame_period);
    if (f >= frames) break;
    float g = 0;
    float w = 0;
    // A column narrower than a frame shows that frame's values, so neighbouring columns can repeat
    // one frame.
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
        // Unvoiced frames have F0 0 and are left out of the F0 mean, but count for the volume: F0
        // values 0, 200 and 220 give 420 / 2 = 210.
        if (d.f0_track[k] != 0) ++voiced;
        volume_sum += d.volume_track[k];
        ++summed;
      }
      g = voiced > 0 ? f0_sum / static_cast<float>(voiced) : 0.0f;
      // `summed` is at least 1 here, since f < frames and per_column >= 1.
      w = volume_sum / static_cast<float>(summed);
    }
    const auto at = static_cast<size_t>(i - c.view_first);
    c.view_f0_y[at] = clamp_to_int(kF0Panel.rows - int64_t{trunc_to_int(scale * (g - bottom))});
    // Volume 0 lands on row 90, just above the fill row; 50 gives 45.5, cut to 45, so row 45.
    c.view_volume_y[at] = static_cast<int8_t>(90 - trunc_to_int(w * 0.91f));
  }
}

// Builds the columns from .. to - 1 (within 0 .. view_columns) into caches of just that size.
void build_columns(ViewCaches& c, const ViewSource& source, int32_t from, int32_t to) {
  const auto size = static_cast<size_t>(std::max(to - from, 0));
  // Set before the reductions run, as they index the caches relative to it.
  c.view_first = from;
  c.view_high.assign(size, kEnvelopeFill);
  c.view_low.assign(size, kEnvelopeFill);
  c.view_f0_y.assign(size, kF0RowFill);
  c.view_volume_y.assign(size, kVolumeRowFill);
  const Recording& r = source.recording;
  const float seconds = column_seconds(c.blocks_per_pixel, r.block_seconds);
  // The envelope reduction divides by the block length, so without one the envelopes stay at their
  // fill.
  if (r.block_seconds > 0) reduce_envelope(c, r, seconds, from, to);
  reduce_tracks(c, source, seconds, from, to);
}

// The window of columns around first .. last, within the caches' columns.
void build_window(ViewCaches& c, const ViewSource& source, int64_t first, int64_t last,
                  const ViewCacheLimits& limits) {
  const int64_t from = std::clamp<int64_t>(first - limits.margin, 0, c.view_columns);
  // `last` is inclusive and `to` exclusive, hence the 1. With 1000 columns and a margin of 100,
  // columns 950 to 999 give 850 to 1000. The lower bound `from` keeps the size from going
  // negative.
  const int64_t to = std::clamp<int64_t>(last + 1 + limits.margin, from, c.view_columns);
  build_columns(c, source, static_cast<int32_t>(from), static_cast<int32_t>(to));
}

}  // namespace

// Voiced values of 130 to 245 Hz give 100 to 300. The top is the next hundred above the highest
// value, so 300 itself gives 400; the bottom never exceeds its start value of 1000.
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
  // The 1 is added in double, where it cannot overflow an integer.
  axis.f0_axis_top = trunc_to_int((static_cast<double>(trunc_to_int(top / 100.0f)) + 1) * 100.0);
  return axis;
}

int64_t first_view_column(const TimeAxis& axis) {
  const float column = axis.seconds_per_column();
  return column > 0 ? trunc_to_int(axis.start_seconds() / column) : 0;
}

void build_view_caches(ViewCaches& c, const ViewSource& source, int32_t zoom, int32_t scroll_pos,
                       const ViewCacheLimits& limits) {
  const Recording& r = source.recording;
  c.view_columns = kSurfaceWidth << zoom;
  // The 1 keeps at least one block per pixel: a quotient of 13 gives 14 at zoom 0, 4 at zoom 2 and
  // 1 from zoom 4 on.
  c.blocks_per_pixel = ((r.block_count / kZoomColumns) >> zoom) + 1;
  if (c.view_columns <= limits.whole_columns) {
    build_columns(c, source, 0, c.view_columns);
    return;
  }
  // Needs the blocks_per_pixel set above, which determines the column width.
  const int64_t first =
      first_view_column({r.block_seconds, r.block_count, c.blocks_per_pixel, scroll_pos});
  build_window(c, source, first, first + kVisibleViewColumns - 1, limits);
}

void hold_view_columns(ViewCaches& c, const ViewSource& source, int64_t first, int64_t last,
                       const ViewCacheLimits& limits) {
  first = std::max<int64_t>(first, 0);
  last = std::min<int64_t>(last, int64_t{c.view_columns} - 1);
  if (first > last) return;
  const int64_t held_end = int64_t{c.view_first} + static_cast<int64_t>(c.view_high.size());
  // Held columns are taken as current, so a changed track needs build_view_caches, not this call.
  // Caches built whole always return here.
  if (first >= c.view_first && last < held_end) return;
  build_window(c, source, first, last, limits);
}

}  // namespace tavlenor
