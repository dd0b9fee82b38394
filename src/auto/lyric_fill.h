#pragma once
// Giving the morae of a lyric text to the syllables: aligned over the whole take by dynamic
// programming, not dealt out one by one, so that a missed or extra note costs one lyric and not
// every later one.
//
// The alignment weighs, for every way of pairing the morae with the syllables in time order:
// a mora on a syllable (cheaper where a voiceless consonant's hiss comes before a syllable whose
// mora starts with a voiceless consonant, dearer where a vowel-only mora lands after such a hiss
// or a voiceless mora on a syllable entered legato), a phrase of the text (a line, or a stretch
// between blanks, 、 or 。) that does not start after a rest, a rest inside a phrase, a syllable
// left without a mora and a mora left without a syllable. Where the text has more morae than the
// syllables of a stretch, a syllable may be split where the recording shows a note starting (two
// or three morae); where it has fewer, syllables sung legato may be merged: the text is the
// user's word for how many syllables were sung.

#include <span>
#include <string>
#include <vector>

#include "auto/morae.h"
#include "auto/segmentation.h"
#include "core/document.h"

namespace tavlenor {

// One syllable as the fill leaves it.
struct LyricPiece {
  FrameRange range;
  std::string lyric;  // Shift-JIS; empty for a syllable that got no mora (it keeps its own)
  int entry = -1;     // the table entry it is kept in; -1 for a new one (a split's later part)
};

struct LyricFill {
  // The syllables from the first filled one on, in time order, as they are after the fill.
  std::vector<LyricPiece> pieces;
  std::vector<int> freed;  // entries merged into the one before
  int filled = 0;          // pieces that got a mora
  int leftover_morae = 0;  // morae no syllable got
  // Syllables from the first filled one on that got no mora: those that keep the lyric they had,
  // and those that stay without one.
  int kept_lyrics = 0;
  int left_without = 0;
  int split = 0;   // syllables split (each into two or three)
  int merged = 0;  // syllables merged into the one before
  bool adjusted() const { return split > 0 || merged > 0; }
};

// Plans the fill of the occupied syllables in time order, beginning at the syllable at index
// `first` of the table; when `first` is no occupied entry (e.g. -1), at the first syllable in time
// order without a lyric. Syllables before it keep theirs. `evidence` describes the syllables from
// there on in time order (see describe_syllables); without it (empty) nothing is split or merged
// and the phrases and consonants weigh nothing. Splits use at most the table's free entries.
LyricFill plan_lyric_fill(const SyllableTable& syllables, std::span<const Mora> morae, int first,
                          std::span<const SyllableEvidence> evidence = {});

// The syllables the plan starts at, in time order (the ones `evidence` must describe).
std::vector<int> syllables_to_fill(const SyllableTable& syllables, int first);

// Writes the planned syllables and lyrics into the table.
void apply_lyric_fill(SyllableTable& syllables, const LyricFill& fill);

}  // namespace tavlenor
