#include "io/tempo.h"

#include <algorithm>
#include <charconv>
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

// The weighted mean of the onsets on a circle of `period`: its length and its angle.
std::complex<double> mean_on_circle(const std::vector<Onset>& onsets, double period) {
  std::complex<double> sum = 0;
  double weights = 0;
  for (const Onset& o : onsets) {
    sum += o.weight * std::polar(1.0, 2 * std::numbers::pi * o.time / period);
    weights += o.weight;
  }
  return weights > 0 ? sum / weights : 0;
}

// What R^2 comes to for onsets of these weights at random: sum w^2 / (sum w)^2.
double chance_of(const std::vector<Onset>& onsets) {
  double sum = 0;
  double squares = 0;
  for (const Onset& o : onsets) {
    sum += o.weight;
    squares += o.weight * o.weight;
  }
  return sum > 0 ? squares / (sum * sum) : 1;
}

double excess_over_chance(double resultant, double chance) {
  if (chance >= 1) return 0;
  return std::clamp((resultant * resultant - chance) / (1 - chance), 0.0, 1.0);
}

}  // namespace

std::optional<int32_t> tempo_from_text(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  int32_t tempo = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), tempo);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size() ||
      tempo < kSlowestTempo || tempo > kFastestTempo) {
    return std::nullopt;
  }
  return tempo;
}

TempoEstimate estimate_tempo(const std::vector<Onset>& onsets) {
  TempoEstimate best;
  if (onsets.size() < static_cast<size_t>(kFewestOnsets)) return best;
  const double chance = chance_of(onsets);
  double best_score = -1;
  for (int32_t tempo = kSlowestEstimate; tempo <= kFastestEstimate; ++tempo) {
    const double eighth = 30.0 / tempo;
    const double fit = excess_over_chance(std::abs(mean_on_circle(onsets, eighth)), chance);
    const double score = fit * preference(tempo);
    if (score > best_score) {
      best_score = score;
      best = {true, tempo, fit};
    }
  }
  return best;
}

std::vector<Onset> syllable_onsets(const VoiceDocument& document) {
  const FrameClock clock = frame_clock(document);
  const double frame = static_cast<double>(clock.step()) / clock.rate();
  std::vector<Onset> onsets;
  for (int index : syllables_in_time_order(document)) {
    const Syllable& s = document.content.syllables[static_cast<size_t>(index)];
    onsets.push_back({s.start_frame * frame, (s.end_frame - s.start_frame) * frame});
  }
  return onsets;
}

TempoEstimate estimate_tempo(const VoiceDocument& document) {
  return estimate_tempo(syllable_onsets(document));
}

int32_t beat_phase(const std::vector<int32_t>& onset_ticks, Pulse pulse) {
  if (onset_ticks.empty()) return 0;
  const double part = static_cast<double>(pulse.beat) / pulse.parts;
  std::vector<Onset> ticks;
  for (int32_t t : onset_ticks) ticks.push_back({static_cast<double>(t), 1});
  const double part_phase = std::arg(mean_on_circle(ticks, part)) / (2 * std::numbers::pi) * part;
  // Of the beat grids through that phase, the one most onsets fall on.
  double best_phase = 0;
  double best_fit = -1e300;
  for (int32_t k = 0; k < pulse.parts; ++k) {
    const double phase = part_phase + k * part;
    double fit = 0;
    for (const Onset& t : ticks) {
      fit += std::cos(2 * std::numbers::pi * (t.time - phase) / pulse.beat);
    }
    if (fit > best_fit + 1e-9) {
      best_fit = fit;
      best_phase = phase;
    }
  }
  const auto whole = static_cast<int32_t>(std::lround(best_phase));
  return ((whole % pulse.beat) + pulse.beat) % pulse.beat;
}

}  // namespace tavlenor
