#include "io/tempo.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "io/performance.h"

namespace tavlenor {
namespace {

// The weight of a tempo: log-normal around the preferred tempo, one octave wide.
double preference(int32_t tempo) {
  const double octaves = std::log2(static_cast<double>(tempo) / kPreferredTempo);
  return std::exp(-0.5 * octaves * octaves);
}

// The mean of the onsets on a circle of `period`: its length and its angle.
std::complex<double> mean_on_circle(const std::vector<double>& onsets, double period) {
  std::complex<double> sum = 0;
  for (double t : onsets) sum += std::polar(1.0, 2 * std::numbers::pi * t / period);
  return sum / static_cast<double>(onsets.size());
}

double excess_over_chance(double resultant, size_t n) {
  const double r2 = resultant * resultant;
  return std::clamp((static_cast<double>(n) * r2 - 1) / (static_cast<double>(n) - 1), 0.0, 1.0);
}

}  // namespace

TempoEstimate estimate_tempo(const std::vector<double>& onsets) {
  TempoEstimate best;
  if (onsets.size() < static_cast<size_t>(kFewestOnsets)) return best;
  double best_score = -1;
  for (int32_t tempo = kSlowestEstimate; tempo <= kFastestEstimate; ++tempo) {
    const double eighth = 30.0 / tempo;
    const double fit = excess_over_chance(std::abs(mean_on_circle(onsets, eighth)), onsets.size());
    const double score = fit * preference(tempo);
    if (score > best_score) {
      best_score = score;
      best = {true, tempo, fit};
    }
  }
  return best;
}

std::vector<double> syllable_onsets(const VoiceDocument& document) {
  const FrameClock clock = frame_clock(document);
  std::vector<double> onsets;
  for (int index : syllables_in_time_order(document)) {
    const int32_t start = document.content.syllables[static_cast<size_t>(index)].start_frame;
    onsets.push_back(static_cast<double>(start) * clock.step() / clock.rate());
  }
  return onsets;
}

TempoEstimate estimate_tempo(const VoiceDocument& document) {
  return estimate_tempo(syllable_onsets(document));
}

int32_t beat_phase(const std::vector<int32_t>& onset_ticks, Pulse pulse) {
  if (onset_ticks.empty()) return 0;
  const double part = static_cast<double>(pulse.beat) / pulse.parts;
  std::vector<double> ticks(onset_ticks.begin(), onset_ticks.end());
  const double part_phase = std::arg(mean_on_circle(ticks, part)) / (2 * std::numbers::pi) * part;
  // Of the beat grids through that phase, the one most onsets fall on.
  double best_phase = 0;
  double best_fit = -1e300;
  for (int32_t k = 0; k < pulse.parts; ++k) {
    const double phase = part_phase + k * part;
    double fit = 0;
    for (double t : ticks) fit += std::cos(2 * std::numbers::pi * (t - phase) / pulse.beat);
    if (fit > best_fit + 1e-9) {
      best_fit = fit;
      best_phase = phase;
    }
  }
  const auto whole = static_cast<int32_t>(std::lround(best_phase));
  return ((whole % pulse.beat) + pulse.beat) % pulse.beat;
}

}  // namespace tavlenor
