#pragma once
// The song's tempo from the notes themselves: where the syllables start, as a suggestion for the
// project's tempo, and where the sung beats fall at a given tempo.
//
// Sung notes start on a grid of eighth notes more often than anywhere else. For every whole tempo
// from kSlowestEstimate to kFastestEstimate the onsets are laid on a circle of one eighth note;
// the length of their mean (the resultant length R of circular statistics) is 1 when every onset
// sits on the grid and about 1 / sqrt(n) for n onsets anywhere. Each onset weighs as much as its
// note lasts: a long note's start is surer than that of a short one, which is more often a note
// split in two. Halving or doubling a tempo keeps
// onsets that fit on a finer grid, so the choice among those is left to a preference for the
// tempos songs are usually sung at (a log-normal weight around kPreferredTempo).

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/document.h"

namespace tavlenor {

// A tempo as people type it: a whole number of quarter notes per minute from kSlowestTempo to
// kFastestTempo, blanks around it allowed. Nothing for anything else.
std::optional<int32_t> tempo_from_text(std::string_view text);

inline constexpr int32_t kSlowestEstimate = 40;
inline constexpr int32_t kFastestEstimate = 240;
inline constexpr int32_t kPreferredTempo = 120;
// Fewer onsets than this fit some tempo by chance; no tempo is suggested.
inline constexpr int kFewestOnsets = 4;

struct TempoEstimate {
  bool found = false;  // false with fewer than kFewestOnsets syllables
  int32_t tempo = 0;   // quarter notes per minute
  // How much better than chance the onsets fit this tempo's eighth notes: 0 no better than onsets
  // anywhere, 1 every onset on the grid ((R^2 - c) / (1 - c), the excess of R^2 over its value c
  // for onsets at random, 1 / n for n onsets of equal weight; clamped to 0..1).
  double confidence = 0;
};

struct Onset {
  double time = 0;    // seconds
  double weight = 1;  // the note's length in seconds
};

TempoEstimate estimate_tempo(const std::vector<Onset>& onsets);
// From the starts and lengths of the document's syllables.
TempoEstimate estimate_tempo(const VoiceDocument& document);

// The occupied syllables' starts, weighed by their lengths, in time order.
std::vector<Onset> syllable_onsets(const VoiceDocument& document);

// The beats of a metre in ticks of 480 a quarter note, and how many parts a beat divides into
// (2, or 3 in a compound metre such as 6/8, whose beat is a dotted quarter).
struct Pulse {
  int32_t beat = 480;
  int32_t parts = 2;
};

// Where the sung beats fall: the offset in 0..beat - 1 of the beat grid that the onsets (in ticks)
// fit best, of the ones that their grid of beat parts allows. 0 without onsets.
int32_t beat_phase(const std::vector<int32_t>& onset_ticks, Pulse pulse = {});

}  // namespace tavlenor
