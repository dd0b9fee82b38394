#include "ui/time_axis.h"

#include "core/numeric.h"

namespace tavlenor::ui {

float x_to_seconds(const VoiceDocument& d, int x) {
  const auto columns = static_cast<float>((int64_t{x} - kFirstDataX) * d.blocks_per_pixel);
  const auto view_start_blocks = static_cast<float>(int64_t{d.scroll_pos} * 64);
  return columns * d.block_seconds + view_start_blocks * d.block_seconds;
}

int32_t frame_under_x(const VoiceDocument& d, int x) { return time_to_frame(d, x_to_seconds(d, x)); }

int32_t scroll_page(const VoiceDocument& d) {
  return clamp_to_int(floor_div(int64_t{d.blocks_per_pixel} * 754, 64));
}

int32_t scroll_limit(const VoiceDocument& d) {
  return clamp_to_int(floor_div(int64_t{d.block_count} - int64_t{d.blocks_per_pixel} * 754, 64));
}

int32_t scroll_line_step(const VoiceDocument& d) {
  return d.blocks_per_pixel >= 4 ? d.blocks_per_pixel / 4 : 1;
}

int32_t centred_scroll_pos(const VoiceDocument& d, float seconds) {
  const float block = seconds / d.block_seconds - static_cast<float>(int64_t{d.blocks_per_pixel} * 377);
  return clamp_to_int(floor_div(trunc_to_int(block), 64));
}

}  // namespace tavlenor::ui
