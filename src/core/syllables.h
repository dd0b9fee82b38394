#pragma once
// Registering, selecting, moving and deleting syllables under the collision and table-size rules.
// The table's entries change only through these operations (and through a re-run of the tracker
// keeping them inside a shorter analysis). Which entry is selected is the caller's state.

#include <cstdint>
#include <string_view>

#include "core/document.h"
#include "core/lyric.h"
#include "core/result.h"

namespace tavlenor {

struct Registration {
  Result result;      // not done with a message when refused; without one when nothing to do
  int32_t slot = -1;  // the entry that now holds the syllable
};

// Registers a syllable over the selection a..b (seconds) with `lyric` (Shift-JIS bytes, as typed
// into the lyric box), after the checks of the registration rules. A lyric that lyric_refusal
// turns down (too long, a forbidden character, no Shift-JIS text) is refused with its message;
// nothing is cut short. The refusal's message is for the caller to show.
Registration register_syllable(VoiceDocument& document, float a, float b, std::string_view lyric);

// Frees entry `index` (nothing for -1 or an index outside the table).
void delete_syllable(VoiceDocument& document, int32_t index);

// The occupied entry whose span (both ends included) holds `frame`, or -1.
int32_t syllable_at(const VoiceDocument& document, int32_t frame);

// Moves an edge of the occupied entry `index` to `frame` when the rules allow it.
void move_syllable_start(VoiceDocument& document, int32_t index, int32_t frame);
void move_syllable_end(VoiceDocument& document, int32_t index, int32_t frame);

}  // namespace tavlenor
