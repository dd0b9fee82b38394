#include "ui/play_cursor.h"

#include <algorithm>

#include "core/numeric.h"
#include "ui/time_axis.h"

namespace tavlenor::ui {
namespace {

// The column of time t for the view's scroll position.
int32_t column_of(const TimeAxis& view, float t) {
  return trunc_to_int((t - view.start_seconds()) / view.seconds_per_column());
}

}  // namespace

CursorPlace play_column(const PlayClock& timing, const TimeAxis& view, bool follow) {
  const HeardTime heard = heard_time(timing);
  const float t = heard.seconds;
  const bool ended = heard.ended;
  CursorPlace place;
  place.scroll_pos = view.scroll_pos;
  if (follow) {
    // The cursor stays in the middle while the view can follow it; near the start and the end of
    // the recording the view stays on the recording and the cursor moves off the middle.
    const float centre_blocks =
        static_cast<float>(int64_t{view.blocks_per_pixel} * view.centre_column());
    const int64_t centred =
        floor_div(trunc_to_int(t / view.block_seconds - centre_blocks), kBlocksPerScrollUnit);
    place.scroll_pos = scroll_on_recording(view, centred);
    TimeAxis followed = view;
    followed.scroll_pos = place.scroll_pos;
    place.column =
        ended || place.scroll_pos != centred ? column_of(followed, t) : view.centre_column();
    return place;
  }
  const int32_t column = column_of(view, t);
  place.column = std::clamp(column, 0, view.visible_columns());
  return place;
}

std::array<ClientRect, 4> cursor_rects(const WindowGeometry& g, int32_t x) {
  // The waveform's column reaches one row below the panel, as its repaint always has.
  return {ClientRect{x, g.waveform.y, x + 1, g.waveform.bottom() + 1},
          ClientRect{x, g.syllables.y, x + 1, g.syllables.bottom()},
          ClientRect{x, g.f0.y, x + 1, g.f0.bottom()},
          ClientRect{x, g.volume.y, x + 1, g.volume.bottom()}};
}

}  // namespace tavlenor::ui
