#pragma once
// Synthetic voiced signals of known F0 for the tracker's tests and benchmarks, on the integer
// scale of 16-bit recordings.

#include <functional>
#include <vector>

#include "pitch/records.h"

namespace tavlenor::testing {

enum class Timbre {
  sine,         // the fundamental alone
  harmonic,     // the first eight harmonics, amplitude falling as 1/k
  pulse_train,  // a band-limited pulse train: every harmonic below 0.45 of the rate, as 1/k
};

// F0 in Hz at a time in seconds; 0 means silence there.
using F0Contour = std::function<double(double seconds)>;

F0Contour steady(double hz, double start, double end);
// A vibrato of `depth` (fraction of the F0) at `rate_hz` around hz.
F0Contour vibrato(double hz, double depth, double rate_hz, double start, double end);
// An exponential glide from `from` to `to` Hz.
F0Contour glide(double from, double to, double start, double end);

// `seconds` of signal at `rate`, of peak amplitude `amplitude`, rounded to integers.
std::vector<float> voice(int rate, double seconds, const F0Contour& f0, Timbre timbre,
                         double amplitude = 8000);

// A sung melody: notes of 0.4 s through a fixed tune between 196 and 440 Hz, each gliding in from
// the one before and with a vibrato after its onset, separated by short gaps of silence or of a
// breath-like noise. The same for every call.
std::vector<float> melody(int rate, double seconds);

// The samples as the loader hands them to the tracker: first sample 0, all of them analysed.
pitch::SignalBuffer signal_buffer(int rate, std::vector<float> samples);

}  // namespace tavlenor::testing
