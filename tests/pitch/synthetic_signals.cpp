/*
 * Generates test voices whose F0 is known at each moment. A contour function gives the frequency
 * over time, and voice or melody adds it up sample by sample into a running phase that drives a
 * waveform. Silence resets the phase, so a sound starts the same way after each pause. Nothing is
 * random or kept between calls, so equal arguments give equal samples.
 */
#include "synthetic_signals.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace tavlenor::testing {

namespace {

constexpr double two_pi = 2 * std::numbers::pi;

// Sum of cos(k x) / k for k = 1..K: a pulse train with the 6 dB per octave tilt of a voice,
// by the recurrence of the Chebyshev polynomials.
double pulse(double x, int harmonics) {
  const double c1 = std::cos(x);
  // Starts from cos(0) and cos(x). Each further term follows from cos((k+1)x) = 2 cos(x) cos(kx) -
  // cos((k-1)x), which needs one cosine call per sample instead of one per harmonic.
  double previous = 1;
  double current = c1;
  double sum = 0;
  for (int k = 1; k <= harmonics; ++k) {
    sum += current / k;
    const double next = 2 * c1 * current - previous;
    previous = current;
    current = next;
  }
  return sum;
}

}  // namespace

F0Contour steady(double hz, double start, double end) {
  // The interval is half open, so end itself is silent. Values are captured by copy because the
  // function outlives this call.
  return [=](double t) { return t >= start && t < end ? hz : 0.0; };
}

F0Contour vibrato(double hz, double depth, double rate_hz, double start, double end) {
  return [=](double t) {
    // The sine starts at zero, so the tone begins at exactly hz. A depth of 0.03 around 262 Hz
    // swings between about 254 and 270 Hz.
    return t >= start && t < end ? hz * (1 + depth * std::sin(two_pi * rate_hz * (t - start)))
                                 : 0.0;
  };
}

F0Contour glide(double from, double to, double start, double end) {
  return [=](double t) {
    if (t < start || t >= end) return 0.0;
    // Equal times cover equal musical intervals: from 150 to 600 Hz, the halfway point is 300 Hz,
    // not 375.
    return from * std::pow(to / from, (t - start) / (end - start));
  };
}

std::vector<float> voice(int rate, double seconds, const F0Contour& f0, Timbre timbre,
                         double amplitude) {
  const auto n = static_cast<int>(seconds * rate);
  // The pulse train keeps one harmonic count throughout, set by the highest F0, so that no
  // harmonic crosses the Nyquist frequency.
  double highest = 0;
  // The contour is evaluated here and again below, so it must return the same value for the same
  // time.
  for (int i = 0; i < n; ++i) highest = std::max(highest, f0(double(i) / rate));
  // At 44100 Hz and 196 Hz this gives 101 harmonics, the highest near 19.8 kHz. The test for zero
  // avoids a division when the whole signal is silent.
  const int pulse_harmonics = highest > 0 ? std::max(1, int(0.45 * rate / highest)) : 1;
  // The cosines all line up at phase 0, so this is the largest value and scales the train to a
  // peak of 1.
  const double pulse_peak = pulse(0, pulse_harmonics);

  std::vector<float> out(n, 0.0f);
  double phase = 0;
  for (int i = 0; i < n; ++i) {
    const double hz = f0(double(i) / rate);
    if (hz <= 0) {
      phase = 0;
      continue;
    }
    // Adding up small phase steps keeps the wave continuous while the F0 moves. Wrapping at a full
    // turn is harmless because the harmonics are whole multiples.
    phase = std::fmod(phase + two_pi * hz / rate, two_pi);
    double v = 0;
    switch (timbre) {
      case Timbre::sine:
        v = std::sin(phase);
        break;
      case Timbre::harmonic:
        for (int k = 1; k <= 8 && k * hz < 0.45 * rate; ++k) v += std::sin(k * phase) / k;
        // The sum of sin(kx) / k stays below 1.86, so halving keeps the peak under the amplitude.
        v /= 2.0;
        break;
      case Timbre::pulse_train:
        v = pulse(phase, pulse_harmonics) / pulse_peak;
        break;
    }
    out[i] = static_cast<float>(std::round(amplitude * v));
  }
  return out;
}

std::vector<float> melody(int rate, double seconds) {
  static constexpr double tune[] = {196, 220, 247, 262, 294, 330, 392, 440, 330, 262, 220, 294};
  constexpr int tune_length = sizeof tune / sizeof tune[0];
  constexpr double note = 0.4;
  constexpr double voiced = 0.34;
  // Allows for the highest note at the top of its 2% vibrato, 448.8 Hz. At 16 kHz that leaves 16
  // harmonics.
  const int harmonics = std::max(1, static_cast<int>(0.45 * rate / (440 * 1.02)));
  const double peak = pulse(0, harmonics);

  const auto n = static_cast<int>(seconds * rate);
  std::vector<float> out(n, 0.0f);
  double phase = 0;
  // A fixed seed makes the breaths repeatable, and unsigned arithmetic wraps without undefined
  // behaviour.
  uint32_t noise = 12345;
  for (int i = 0; i < n; ++i) {
    const double t = double(i) / rate;
    const int index = static_cast<int>(t / note);
    const double in_note = t - index * note;
    if (in_note >= voiced) {
      phase = 0;
      // Every third gap is a breath.
      noise = noise * 1664525u + 1013904223u;
      if (index % 3 == 2) out[i] = static_cast<float>(static_cast<int>(noise >> 23) % 601 - 300);
      continue;
    }
    const double target = tune[index % tune_length];
    // Adding the length before the remainder keeps the index from going negative: the first note
    // glides in from the last, 294 Hz.
    const double from = tune[(index + tune_length - 1) % tune_length];
    double hz = in_note < 0.03 ? from * std::pow(target / from, in_note / 0.03) : target;
    // The vibrato sine is zero at 0.1 s, so it joins the held note without a jump.
    if (in_note > 0.1) hz *= 1 + 0.02 * std::sin(two_pi * 5.5 * (in_note - 0.1));
    // Ramps of 20 ms at both ends avoid clicks: 10 ms into the note the level is one half.
    const double envelope = std::min({1.0, in_note / 0.02, (voiced - in_note) / 0.02});
    phase = std::fmod(phase + two_pi * hz / rate, two_pi);
    out[i] = static_cast<float>(std::round(9000 * envelope * pulse(phase, harmonics) / peak));
  }
  return out;
}

pitch::SignalBuffer signal_buffer(int rate, std::vector<float> samples) {
  pitch::SignalBuffer s;
  s.sample_rate = rate;
  // The count has to be read before the move below takes the samples away.
  s.sample_count = static_cast<int32_t>(samples.size());
  s.last_sample = s.sample_count;
  s.first_sample = 0;
  s.samples = std::move(samples);
  return s;
}

}  // namespace tavlenor::testing
