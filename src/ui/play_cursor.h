#pragma once
// Where the play cursor is drawn: the column of the time being heard, and following with the
// view.

#include <array>
#include <cstdint>

#include "audio/playback.h"
#include "ui/geometry.h"

namespace tavlenor::ui {

struct CursorPlace {
  int32_t column = 0;      // view column (0 = the axis's first_x)
  int32_t scroll_pos = 0;  // the view's scroll position: moved to keep the cursor centred when
                           // following, as far as the view stays on the recording
};

// The view column of the play position; `follow` is the state of the follow toggle.
CursorPlace play_column(const PlayClock& timing, const TimeAxis& view, bool follow);

// A client rectangle, right and bottom edges excluded.
struct ClientRect {
  int32_t l = 0;
  int32_t t = 0;
  int32_t r = 0;
  int32_t b = 0;
  bool operator==(const ClientRect&) const = default;
};

// The one-pixel columns of the cursor line at client x in the waveform, syllable, F0 and volume
// panels of `geometry`: what has to be repainted when the line moves there or away.
std::array<ClientRect, 4> cursor_rects(const WindowGeometry& geometry, int32_t x);

}  // namespace tavlenor::ui
