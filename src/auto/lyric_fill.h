#pragma once
// Giving one mora to each syllable, in time order.

#include <span>
#include <string>
#include <vector>

#include "auto/morae.h"
#include "core/document.h"

namespace tavlenor {

struct LyricAssignment {
  int syllable = 0;   // index into the table
  std::string lyric;  // Shift-JIS
};

struct LyricFill {
  std::vector<LyricAssignment> assignments;  // in time order
  int leftover_morae = 0;                    // morae after the last syllable
  // Syllables from the first filled one on that got no mora: those that keep the lyric they had,
  // and those that stay without one.
  int kept_lyrics = 0;
  int left_without = 0;
};

// Pairs the morae with the occupied syllables in order of their start frame, beginning at the
// syllable at index `first` of the table; when `first` is no occupied entry (e.g. -1), at the
// first syllable in time order without a lyric. Syllables from there on get the next mora whether
// or not they had a lyric; those before keep theirs.
LyricFill plan_lyric_fill(const SyllableTable& syllables, std::span<const Mora> morae, int first);

// Writes the planned lyrics into the table.
void apply_lyric_fill(SyllableTable& syllables, const LyricFill& fill);

}  // namespace tavlenor
