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

// The occupied entry that holds `frame` after its start and before its end (where it could be
// split), or -1.
int32_t syllable_around(const VoiceDocument& document, int32_t frame);

// Moves an edge of the occupied entry `index` to `frame` when the rules allow it.
void move_syllable_start(VoiceDocument& document, int32_t index, int32_t frame);
void move_syllable_end(VoiceDocument& document, int32_t index, int32_t frame);

// Moves the occupied entry `index` whole, keeping its length, so that it starts at `start_frame`,
// or as near to it as its neighbours and the recording allow: it never passes over another
// syllable (it stops where it touches it) and, as a registered one, never holds the last frame.
void move_syllable(VoiceDocument& document, int32_t index, int32_t start_frame);

// Splits the occupied entry `index` at `frame`, which must lie inside it (after its start and
// before its end): the entry keeps the frames before `frame` and its lyric, a new entry without
// a lyric takes the rest. Refused (without a message) when `frame` is not inside it, with a
// message when the table is full. The slot is the new entry's.
Registration split_syllable(VoiceDocument& document, int32_t index, int32_t frame);

// The next occupied entry after `index` in time order (the one that starts first after it), or
// -1 when it is the last.
int32_t next_syllable(const VoiceDocument& document, int32_t index);

// Merges the occupied entry `index` with the next syllable in time order: it spans from its own
// start to the other's end (any gap between them included) and keeps its lyric; the other entry
// becomes free. False when there is no next syllable.
bool merge_with_next(VoiceDocument& document, int32_t index);

// Gives the occupied entry `index` the lyric `lyric` (Shift-JIS bytes), under the same rule as
// registration: a lyric it would refuse is refused with the same message, and nothing changes.
Result set_syllable_lyric(VoiceDocument& document, int32_t index, std::string_view lyric);

}  // namespace tavlenor
