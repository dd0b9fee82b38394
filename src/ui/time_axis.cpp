#include "ui/time_axis.h"

#include "core/document.h"
#include "core/numeric.h"

namespace tavlenor::ui {

float x_to_seconds(const TimeAxis& a, int x) {
  const auto columns = static_cast<float>((int64_t{x} - kFirstDataX) * a.blocks_per_pixel);
  return columns * a.block_seconds + a.start_seconds();
}

int32_t frame_under_x(const TimeAxis& a, const FrameClock& clock, int x) {
  return clock.frame_at(x_to_seconds(a, x));
}

int32_t scroll_page(const TimeAxis& a) {
  return clamp_to_int(floor_div(int64_t{a.blocks_per_pixel} * kZoomColumns, kBlocksPerScrollUnit));
}

int32_t scroll_limit(const TimeAxis& a) {
  return clamp_to_int(floor_div(int64_t{a.block_count} - int64_t{a.blocks_per_pixel} * kZoomColumns,
                                kBlocksPerScrollUnit));
}

int32_t scroll_line_step(const TimeAxis& a) {
  return a.blocks_per_pixel >= 4 ? a.blocks_per_pixel / 4 : 1;
}

int32_t centred_scroll_pos(const TimeAxis& a, float seconds) {
  const float block =
      seconds / a.block_seconds - static_cast<float>(int64_t{a.blocks_per_pixel} * kCentreColumn);
  return clamp_to_int(floor_div(trunc_to_int(block), kBlocksPerScrollUnit));
}

}  // namespace tavlenor::ui
