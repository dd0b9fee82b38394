#pragma once
// Where the play cursor is: the clock since playback started, and following with the view.

#include <cstdint>

#include "core/document.h"

namespace tavlenor {

// The view column (0 = client x 34) of the play position; `follow` is the state of the follow
// toggle, kept in `follow_play`. When following, moves `scroll_pos` to keep the position centred.
int32_t play_column(VoiceDocument& document, bool follow);

}  // namespace tavlenor
