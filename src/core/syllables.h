#pragma once
// Registering, selecting, moving and deleting syllables under the collision and table-size rules.

#include <cstdint>
#include <string_view>

#include "core/document.h"
#include "core/lyric.h"

namespace tavlenor {

// Registers a syllable over the selection a..b (seconds) with `lyric` (Shift-JIS bytes, as typed
// into the lyric box), after the checks and messages of the registration rules. A lyric that
// lyric_refusal turns down (too long, a forbidden character, no Shift-JIS text) is refused with its
// message; nothing is cut short.
void register_syllable(VoiceDocument& document, float a, float b, std::string_view lyric);

// Frees the selected syllable, if any.
void delete_selected_syllable(VoiceDocument& document);

// A press on `frame` in the syllable lane: true only for a second press on the syllable that was
// already selected (its span is then in `syl_sel_start` / `syl_sel_end`).
bool select_syllable_at(VoiceDocument& document, int32_t frame);

// Moves an edge of the selected syllable to `frame` when the rules allow it.
void move_syllable_start(VoiceDocument& document, int32_t frame);
void move_syllable_end(VoiceDocument& document, int32_t frame);

}  // namespace tavlenor
