#pragma once
// Setting the key a syllable is written with. The sequences take a syllable's note from its F0
// (the most frequent semitone of its frames), so the key is set by moving the syllable's F0 by
// whole semitones: the curve keeps its shape, vibrato and bends, and every exporter writes the
// new key.

#include <cstdint>

#include "core/document.h"
#include "core/result.h"

namespace tavlenor {

// The key both sequences write for the occupied entry `index` becomes `key` (kLowestSettableKey
// .. kHighestSettableKey of io/note_keys.h). Refused with a message for a key outside that range
// or a syllable without a voiced frame; without one for a free entry. Nothing changes when it
// already has that key.
Result set_syllable_key(VoiceDocument& document, int32_t index, int32_t key);

// The same for the key `semitones` above (below, when negative) the one it has.
Result step_syllable_key(VoiceDocument& document, int32_t index, int32_t semitones);

}  // namespace tavlenor
