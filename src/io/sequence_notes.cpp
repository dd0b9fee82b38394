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

FrameTicks::FrameTicks(const VoiceDocument& document, std::optional<Grid> grid)
    : clock_(frame_clock(document)), tempo_(document.content.tempo), on_grid_(grid.has_value()) {
  if (!grid) return;
  const auto knot = [this](int64_t frame, int64_t tick) {
    // Where one note ends as the next starts, both ends lie on one tick of the grid too.
    if (!knots_.empty() && knots_.back().frame == frame) knots_.pop_back();
    knots_.push_back({frame, tick});
  };
  for (const SequenceNote& n : notes_on_grid(document, *grid).notes) {
    const Syllable& s = document.content.syllables[static_cast<size_t>(n.syllable)];
    if (knots_.empty() && s.start_frame > 0) knot(0, 0);
    knot(s.start_frame, n.start);
    knot(s.end_frame, n.end);
  }
}

int32_t FrameTicks::at(int64_t frame) const {
  if (knots_.empty() || frame >= knots_.back().frame) {
    const int32_t sung = frame_ticks(clock_, frame, tempo_);
    if (knots_.empty()) return sung;
    const Knot& last = knots_.back();
    return clamp_to_int(last.tick + sung - frame_ticks(clock_, last.frame, tempo_));
  }
  if (frame <= knots_.front().frame) return clamp_to_int(knots_.front().tick);
  const auto after = std::upper_bound(knots_.begin(), knots_.end(), frame,
                                      [](int64_t f, const Knot& k) { return f < k.frame; });
  const Knot& a = *(after - 1);
  const Knot& b = *after;
  // a.tick + (frame - a.frame) / (b.frame - a.frame) of the way to b.tick, rounded.
  using Wide = __int128;  // a frame count times a tick count can pass 63 bits
  const Wide span = b.frame - a.frame;
  const Wide along = Wide{frame - a.frame} * (b.tick - a.tick);
  return clamp_to_int(a.tick + static_cast<int64_t>((2 * along + span) / (2 * span)));
}

}  // namespace tavlenor
