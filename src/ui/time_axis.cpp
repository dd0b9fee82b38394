#include "ui/time_axis.h"

#include <algorithm>
#include <cmath>

#include "core/document.h"
#include "core/numeric.h"

namespace tavlenor::ui {

float x_to_seconds(const TimeAxis& a, int x) {
  const auto columns = static_cast<float>((int64_t{x} - a.first_x) * a.blocks_per_pixel);
  return columns * a.block_seconds + a.start_seconds();
}

int32_t frame_under_x(const TimeAxis& a, const FrameClock& clock, int x) {
  return clock.frame_at(x_to_seconds(a, x));
}

int32_t scroll_page(const TimeAxis& a) {
  return clamp_to_int(
      floor_div(int64_t{a.blocks_per_pixel} * a.span_columns, kBlocksPerScrollUnit));
}

int32_t scroll_limit(const TimeAxis& a) {
  return clamp_to_int(floor_div(
      int64_t{a.block_count} - int64_t{a.blocks_per_pixel} * a.span_columns, kBlocksPerScrollUnit));
}

int32_t scroll_on_recording(const TimeAxis& a, int64_t scroll_pos) {
  return clamp_to_int(std::clamp<int64_t>(scroll_pos, 0, std::max(scroll_limit(a), 0)));
}

int32_t scroll_line_step(const TimeAxis& a) {
  return a.blocks_per_pixel >= 4 ? a.blocks_per_pixel / 4 : 1;
}

int32_t centred_scroll_pos(const TimeAxis& a, float seconds) {
  const float block = seconds / a.block_seconds -
                      static_cast<float>(int64_t{a.blocks_per_pixel} * a.centre_column());
  return clamp_to_int(floor_div(trunc_to_int(block), kBlocksPerScrollUnit));
}

int32_t selection_centre_scroll(const TimeAxis& a, float from, float to) {
  const auto middle = static_cast<float>((static_cast<double>(from) + to) * 0.5);
  return centred_scroll_pos(a, middle);
}

int32_t scroll_keeping(const TimeAxis& a, float seconds, int x) {
  if (!(a.block_seconds > 0)) return a.scroll_pos;
  const double first_block = static_cast<double>(seconds) / a.block_seconds -
                             static_cast<double>(int64_t{x} - a.first_x) * a.blocks_per_pixel;
  const double units = std::round(first_block / kBlocksPerScrollUnit);
  const double highest = std::max(scroll_limit(a), 0);
  return trunc_to_int(std::clamp(units, 0.0, highest));
}

int32_t scrolled_position(const TimeAxis& a, platform::ScrollRequest request, int position) {
  using platform::ScrollRequest;
  const int64_t pos = a.scroll_pos;
  switch (request) {
    case ScrollRequest::line_left:
      return scroll_on_recording(a, pos - scroll_line_step(a));
    case ScrollRequest::line_right:
      return scroll_on_recording(a, pos + scroll_line_step(a));
    case ScrollRequest::page_left:
      return scroll_on_recording(a, pos - scroll_page(a));
    case ScrollRequest::page_right:
      return scroll_on_recording(a, pos + scroll_page(a));
    case ScrollRequest::thumb_track:
      return scroll_on_recording(a, position);
    case ScrollRequest::thumb_position:
    case ScrollRequest::to_left:
    case ScrollRequest::to_right:
    case ScrollRequest::end_scroll:
      break;
  }
  return a.scroll_pos;
}

platform::ScrollBarState scroll_bar_state(const TimeAxis& a) {
  const int32_t limit = scroll_limit(a);
  int64_t maximum = floor_div(a.block_count, kBlocksPerScrollUnit);
  if (a.scroll_pos > limit) maximum += int64_t{a.scroll_pos} - limit;
  platform::ScrollBarState state;
  state.minimum = std::min(a.scroll_pos, 0);
  state.maximum = clamp_to_int(maximum);
  state.page = scroll_page(a);
  state.position = a.scroll_pos;
  return state;
}

}  // namespace tavlenor::ui
