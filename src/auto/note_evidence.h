#pragma once
// What the recording itself says about where sung notes start, frame by frame of its analysis:
// the level, how much the shape of the spectrum changes (a consonant, a new vowel, the attack of
// a note sung again on the same pitch) and how much of the energy lies high (a voiceless
// consonant). Measured from the tracker's signal, not from the display envelopes.

#include <cstdint>
#include <vector>

#include "pitch/records.h"

namespace tavlenor {

struct NoteEvidence {
  std::vector<float> level;       // dB (10 log10 of the mean square on the 16-bit scale)
  std::vector<float> change;      // mean change of the spectrum's shape over 20 ms, dB per band
  std::vector<float> high_share;  // share of the energy above 2 kHz, 0..1
  size_t size() const { return level.size(); }
};

// The evidence of frames 0 .. frames - 1 of an analysis with `step` samples per frame of
// `signal` (frame f is taken about sample f x step + step / 2). Frames the signal does not reach
// are silent. Costs one short spectrum per frame, on the signal reduced to about 11 kHz.
NoteEvidence measure_note_evidence(const pitch::SignalBuffer& signal, int32_t step, int32_t frames);

}  // namespace tavlenor
