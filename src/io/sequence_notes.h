#pragma once
// The notes of a sequence on the ticks of the song's tempo (480 a quarter note): one per syllable
// in time order, with the key the Standard MIDI File gives it, where it was sung or moved to a
// grid. The scores and the UTAU sequence are written from these; the VSQ and the Standard MIDI
// File take the ticks of their frames from FrameTicks, which moves the curves with the notes.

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

// The tick of every frame of a sequence. Where sung it is frame_ticks. On a grid the notes lie
// where notes_on_grid puts them, and the frames move with them: the frames of each note from its
// sung span onto its span on the grid, those between two notes from the gap between them onto
// the gap between their new spans, each in proportion (to the nearest tick, halves later), so
// that a curve keeps its shape and its place within its note. The frames before the first note
// go onto the ticks from 0 to its new start; those after the last note keep their distance from
// its end.
class FrameTicks {
 public:
  FrameTicks(const VoiceDocument& document, std::optional<Grid> grid);

  int32_t at(int64_t frame) const;
  bool on_grid() const { return on_grid_; }
  // On a grid several frames can fall on one tick, where a curve takes the last one's value: true
  // when the frame after `frame` lies on the same tick and is written too (it is below `end`), so
  // that `frame`'s value is left out. Never where sung, where every frame is written as it always
  // was.
  bool gives_way(int32_t frame, int32_t end) const {
    return on_grid_ && frame + 1 < end && at(frame + 1) == at(frame);
  }

 private:
  struct Knot {
    int64_t frame = 0;
    int64_t tick = 0;
  };

  FrameClock clock_;
  int32_t tempo_ = kDefaultTempo;
  bool on_grid_ = false;
  std::vector<Knot> knots_;  // in frame order, no frame twice: where the notes start and end
};

}  // namespace tavlenor
