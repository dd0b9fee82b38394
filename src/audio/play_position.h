#pragma once
// Where the play cursor is: the clock since playback started, and following with the view.

#include <array>
#include <cstdint>

#include "core/document.h"

namespace tavlenor {

// The view column (0 = client x 34) of the play position; `follow` is the state of the follow
// toggle, kept in `follow_play`. When following, moves `scroll_pos` to keep the position centred.
int32_t play_column(VoiceDocument& document, bool follow);

// The playback clock now: the performance counter, or the millisecond clock widened with an upper
// half of 0 when the document has no counter. 0 without a clock.
int64_t play_clock_now(const VoiceDocument& document);

// Client x of view column 0.
constexpr int32_t kFirstColumnX = 34;

// A client rectangle, right and bottom edges excluded.
struct ClientRect {
  int32_t l = 0;
  int32_t t = 0;
  int32_t r = 0;
  int32_t b = 0;
  bool operator==(const ClientRect&) const = default;
};

// The one-pixel columns of the cursor line at client x in the waveform, syllable, F0 and volume
// panels: what has to be repainted when the line moves there or away.
std::array<ClientRect, 4> cursor_rects(int32_t x);

}  // namespace tavlenor
