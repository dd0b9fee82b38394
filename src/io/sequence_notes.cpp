#include "io/sequence_notes.h"

#include <algorithm>

#include "core/numeric.h"
#include "io/performance.h"
#include "io/smf.h"
#include "io/tempo.h"

namespace tavlenor {
namespace {

// To the nearest multiple of `step` (halves away from zero).
int64_t to_grid(int64_t tick, int64_t step) {
  const int64_t down = floor_div(tick, step) * step;
  return tick - down >= step - (tick - down) ? down + step : down;
}

// The shift in -beat/2 <= shift < beat/2 that moves the beat phase to 0.
int32_t beat_shift(const std::vector<SequenceNote>& notes, Pulse pulse) {
  std::vector<int32_t> onsets;
  for (const SequenceNote& n : notes) onsets.push_back(n.start);
  const int32_t phase = beat_phase(onsets, pulse);
  return phase > pulse.beat / 2 ? pulse.beat - phase : -phase;
}

}  // namespace

SequenceNotes sung_notes(const VoiceDocument& document) {
  const Notes notes = smf_notes(document);
  const FrameClock clock = frame_clock(document);
  const int32_t tempo = document.content.tempo;
  SequenceNotes result;
  for (int index : syllables_in_time_order(document)) {
    const Syllable& s = document.content.syllables[static_cast<size_t>(index)];
    result.notes.push_back({frame_ticks(clock, s.start_frame, tempo),
                            frame_ticks(clock, s.end_frame, tempo),
                            note_key(notes[static_cast<size_t>(index)]), index});
  }
  return result;
}

SequenceNotes notes_on_grid(const VoiceDocument& document, Grid grid, Pulse pulse) {
  SequenceNotes result = sung_notes(document);
  const auto step = static_cast<int64_t>(grid);
  result.shift = beat_shift(result.notes, pulse);
  int64_t earliest = 0;  // where the next note may start: the end of the one before
  for (SequenceNote& n : result.notes) {
    const int64_t start = std::max({to_grid(int64_t{n.start} + result.shift, step), earliest});
    const int64_t end = std::max(to_grid(int64_t{n.end} + result.shift, step), start + step);
    n.start = clamp_to_int(start);
    n.end = clamp_to_int(end);
    earliest = end;
  }
  return result;
}

SequenceNotes sequence_notes(const VoiceDocument& document, std::optional<Grid> grid) {
  return grid ? notes_on_grid(document, *grid) : sung_notes(document);
}

}  // namespace tavlenor
