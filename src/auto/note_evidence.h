#pragma once
// What the recording itself says about where sung notes start, frame by frame of its analysis:
// the level, how much the shape of the spectrum changes (a consonant, a new vowel, the attack of
// a note sung again on the same pitch) and how much of the energy lies high (a voiceless
// consonant). Measured from the tracker's signal (or the same samples read from the recording's
// file), not from the display envelopes.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "pitch/records.h"

namespace tavlenor {

// Frames start .. end - 1 (end exclusive, as in a syllable).
struct FrameRange {
  int32_t start = 0;
  int32_t end = 0;
  bool operator==(const FrameRange&) const = default;
};

struct NoteEvidence {
  std::vector<float> level;       // dB (10 log10 of the mean square on the 16-bit scale)
  std::vector<float> change;      // mean change of the spectrum's shape over 20 ms, dB per band
  std::vector<float> high_share;  // share of the energy above 2 kHz, 0..1
  // What it was measured for: the analysis' samples per frame, and the frames measured (in time
  // order, not overlapping); the other frames read as silence.
  int32_t step = 0;
  std::vector<FrameRange> measured;
  size_t size() const { return level.size(); }
  // Whether every frame of `frames` was measured.
  bool covers(std::span<const FrameRange> frames) const;
};

// Reads `count` samples from sample `first` into `out`, on the 16-bit scale (the tracker's
// signal, or the analysed channel of the recording's file). The caller asks only for samples
// inside the recording. False when they cannot be read.
using SignalRead = std::function<bool(int64_t first, int32_t count, float* out)>;

struct SignalSource {
  int32_t sample_rate = 0;
  int64_t samples = 0;  // how many there are
  SignalRead read;
};

// The signal in memory as a source.
SignalSource source_of(const pitch::SignalBuffer& signal);

// The evidence of frames 0 .. frames - 1 of an analysis with `step` samples per frame (frame f is
// taken about sample f x step + step / 2), measured in the frames of `where` (all frames when
// empty) and silent in the others and where the signal does not reach. Costs one short spectrum
// per frame, on the signal reduced to about 11 kHz; reads each sample of those frames about once
// and holds a few frames' samples at a time. Nothing when the source fails to read.
std::optional<NoteEvidence> measure_note_evidence(const SignalSource& source, int32_t step,
                                                  int32_t frames,
                                                  std::span<const FrameRange> where = {});

// The whole signal in memory, every frame measured.
NoteEvidence measure_note_evidence(const pitch::SignalBuffer& signal, int32_t step, int32_t frames);

// The frames of `ranges` widened by `margin` on either side, clipped to 0 .. frames - 1, joined
// where they meet: the frames to measure so that the evidence about `ranges` is whole.
std::vector<FrameRange> widened(std::span<const FrameRange> ranges, int32_t margin, int32_t frames);

}  // namespace tavlenor
