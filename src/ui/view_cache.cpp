#include "ui/view_cache.h"

#include <algorithm>
#include <cstring>

#include "core/analysis_constants.h"
#include "core/document.h"
#include "core/numeric.h"

namespace tavlenor::ui {
namespace {

// Sixteen bytes compared at once: the columns of shallow zooms span thousands of blocks.
typedef uint8_t Bytes __attribute__((vector_size(16)));

// The smallest (or, with Highest, the largest) of start and p[0 .. n - 1].
template <bool Highest>
uint8_t extreme(const uint8_t* p, size_t n, uint8_t start) {
  const auto pick = [](auto a, auto b) { return Highest ? (a > b ? a : b) : (a < b ? a : b); };
  uint8_t m = start;
  size_t k = 0;
  if (n >= sizeof(Bytes)) {
    Bytes v = Bytes{} + start;
    for (; k + sizeof(Bytes) <= n; k += sizeof(Bytes)) {
      Bytes x;
      std::memcpy(&x, p + k, sizeof x);
      v = pick(x, v);
    }
    for (size_t l = 0; l < sizeof(Bytes); ++l) m = pick(m, v[l]);
  }
  for (; k < n; ++k) m = pick(m, p[k]);
  return m;
}

// The envelope's columns from .. to - 1 into `columns`, which start at column `from`.
void reduce_envelope(std::vector<ColumnValues>& columns, const Recording& d, float column_seconds,
                     int32_t from, int32_t to) {
  const int32_t per_column = trunc_to_int(column_seconds / d.block_seconds);
  for (int32_t i = from; i < to; ++i) {
    const int32_t j0 = trunc_to_int(static_cast<float>(i) * column_seconds / d.block_seconds);
    if (j0 >= d.block_count) break;
    const int32_t end =
        static_cast<int32_t>(std::min<int64_t>(int64_t{j0} + per_column, d.block_count));
    const auto first = static_cast<size_t>(j0);
    const auto count = static_cast<size_t>(std::max(end - j0, 0));
    const uint8_t high = extreme<false>(d.envelope_high.data() + first, count, kEnvelopeZeroLevel);
    const uint8_t low = extreme<true>(d.envelope_low.data() + first, count, kEnvelopeZeroLevel);
    ColumnValues& c = columns[static_cast<size_t>(i - from)];
    c.high = high;
    c.low = low;
  }
}

// The F0 and volume rows of the columns from .. to - 1 into `columns`, which start at `from`.
void reduce_tracks(std::vector<ColumnValues>& columns, const ViewSource& source, const F0Axis& axis,
                   const ColumnLayout& layout, float column_seconds, int32_t from, int32_t to) {
  const Analysis& d = source.analysis;
  if (!(d.frame_period > 0)) return;  // no analysis yet
  // Columns are times of the recording; the frame of a time follows the tracker's real step.
  const float frame_period = frame_clock(source.recording, d).interval();
  const int32_t frames = readable_frames(d);
  const int32_t per_column = trunc_to_int(column_seconds / frame_period);
  const F0Rows f0 = f0_rows(axis, layout.f0_rows);
  // A volume of 100 reaches 91 rows above the panel's last row, 182 at a scale of 2.
  const float volume_scale = 0.91f * static_cast<float>(layout.scale);
  const int32_t volume_bottom = layout.volume_rows - 1;
  for (int32_t i = from; i < to; ++i) {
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
    ColumnValues& c = columns[static_cast<size_t>(i - from)];
    c.f0_row = f0.row(g);
    c.volume_row = static_cast<int16_t>(volume_bottom - trunc_to_int(w * volume_scale));
  }
}

}  // namespace

ColumnLayout column_layout(const WindowGeometry& g) {
  // Zoom 0 spreads the recording over the smallest window's view, whatever the window's width:
  // a wider window shows more columns at the same zoom.
  return {kSmallestGeometry.span_columns() * g.scale, g.visible_columns(), g.f0.rows, g.volume.rows,
          g.scale};
}

ColumnValues fill_column(const ColumnLayout& layout) {
  ColumnValues fill;
  fill.f0_row = layout.f0_rows;
  fill.volume_row = static_cast<int16_t>(layout.volume_rows);
  return fill;
}

bool ViewCache::set_layout(const ColumnLayout& layout) {
  ColumnLayout same_values = layout;
  same_values.visible_columns = layout_.visible_columns;
  const bool changes_values = !(same_values == layout_);
  layout_ = layout;
  fill_ = fill_column(layout);
  return changes_values;
}

int32_t F0Rows::row(float hz) const {
  return clamp_to_int(rows - int64_t{trunc_to_int(scale * (hz - bottom))});
}

F0Rows f0_rows(const F0Axis& axis, int32_t panel_rows) {
  // Without a voiced frame the axis has no range (its top below its bottom): every value, the
  // unvoiced 0 among them, lies below the panel as unvoiced frames always do, not as a line
  // from the bottom row to a row above the panel at the first column.
  if (axis.f0_axis_top <= axis.f0_axis_bottom) return {0.0f, 0.0f, panel_rows};
  return {static_cast<float>(panel_rows) /
              static_cast<float>(int64_t{axis.f0_axis_top} - axis.f0_axis_bottom),
          static_cast<float>(axis.f0_axis_bottom), panel_rows};
}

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

int64_t first_view_column(const TimeAxis& axis) {
  const float column = axis.seconds_per_column();
  return column > 0 ? trunc_to_int(axis.start_seconds() / column) : 0;
}

int64_t ViewCache::first_visible_column(const Recording& recording) const {
  return first_view_column(time_axis(recording, layout_.visible_columns + 1, 0));
}

void ViewCache::build_columns(const ViewSource& source, int64_t from, int64_t to) {
  // Within 0 .. view_columns, so that every column held exists.
  from = std::clamp<int64_t>(from, 0, view_columns_);
  to = std::clamp<int64_t>(to, from, view_columns_);
  held_first_ = static_cast<int32_t>(from);
  columns_.assign(static_cast<size_t>(to - from), fill_);
  const Recording& r = source.recording;
  const float seconds = column_seconds(blocks_per_pixel_, r.block_seconds);
  const auto first = static_cast<int32_t>(from);
  const auto end = static_cast<int32_t>(to);
  if (r.block_seconds > 0) reduce_envelope(columns_, r, seconds, first, end);
  reduce_tracks(columns_, source, f0_axis_, layout_, seconds, first, end);
}

void ViewCache::build_window(const ViewSource& source, int64_t first, int64_t last,
                             const ViewCacheLimits& limits) {
  build_columns(source, first - limits.margin, last + 1 + limits.margin);
}

void ViewCache::rebuild(const ViewSource& source, const ViewCacheLimits& limits) {
  const Recording& r = source.recording;
  view_columns_ = (layout_.zoom_columns + 1) << zoom_;
  blocks_per_pixel_ = ((r.block_count / layout_.zoom_columns) >> zoom_) + 1;
  if (view_columns_ <= limits.whole_columns) {
    build_columns(source, 0, view_columns_);
    return;
  }
  const int64_t first = first_visible_column(r);
  build_window(source, first, first + layout_.visible_columns - 1, limits);
}

void ViewCache::set_columns(int32_t blocks_per_pixel, std::vector<ColumnValues> columns) {
  blocks_per_pixel_ = blocks_per_pixel;
  view_columns_ = static_cast<int32_t>(columns.size());
  held_first_ = 0;
  columns_ = std::move(columns);
}

void ViewCache::zoom_to(int32_t zoom, const ViewSource& source, const ViewCacheLimits& limits) {
  zoom_ = zoom;
  rebuild(source, limits);
}

void ViewCache::hold(const ViewSource& source, int64_t first, int64_t last,
                     const ViewCacheLimits& limits) {
  first = std::max<int64_t>(first, 0);
  last = std::min<int64_t>(last, int64_t{view_columns_} - 1);
  if (first > last) return;
  if (first >= held_first() && last < held_end()) return;
  build_window(source, first, last, limits);
}

}  // namespace tavlenor::ui
