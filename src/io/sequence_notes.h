#pragma once
// The notes of a sequence on the ticks of the song's tempo (480 a quarter note): one per syllable
// in time order, with the key the Standard MIDI File gives it, where it was sung or moved to a
// grid. The scores and the UTAU sequence are written from these.

#include <cstdint>
#include <optional>
#include <vector>

#include "core/document.h"
#include "io/export_options.h"
#include "io/tempo.h"

namespace tavlenor {

struct SequenceNote {
  int32_t start = 0;  // tick
  int32_t end = 0;    // tick, after start
  int32_t key = 0;    // MIDI note number
  int syllable = 0;   // index into the syllable table
};

struct SequenceNotes {
  std::vector<SequenceNote> notes;
  // How far every tick was moved to put the sung beats on the grid's beats (0 for sung times):
  // a time t of the recording lies at tick ticks(t) + shift.
  int32_t shift = 0;
};

// The notes where they were sung: the ticks of their start and end frames.
SequenceNotes sung_notes(const VoiceDocument& document);

// The notes moved to `grid`. First the whole performance moves by at most half a beat (earlier
// or later), so that the beats its onsets fit best (beat_phase with `pulse`) fall on the grid's
// beats; then every start and end goes to the nearest grid line (a start before the first one to
// 0). A note shorter than a grid step keeps one step, and the notes after it move on as far as it
// needs.
SequenceNotes notes_on_grid(const VoiceDocument& document, Grid grid, Pulse pulse = {});

// sung_notes without a grid, notes_on_grid with one.
SequenceNotes sequence_notes(const VoiceDocument& document, std::optional<Grid> grid);

}  // namespace tavlenor
