#include "auto/sung_voice.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace tavlenor::testing {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// A small deterministic generator (the material must be the same on every machine).
class Random {
 public:
  explicit Random(uint32_t seed) : state_(seed * 2654435761u + 12345u) {}
  double uniform() {  // [0, 1)
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(state_ >> 11) / 9007199254740992.0;
  }
  double gaussian() {
    const double u = std::max(uniform(), 1e-12);
    return std::sqrt(-2 * std::log(u)) * std::cos(kTwoPi * uniform());
  }

 private:
  uint64_t state_;
};

struct Vowel {
  std::array<double, 3> formants;
};
constexpr std::array<Vowel, 5> kVowels{{{{730, 1090, 2440}},
                                        {{270, 2290, 3010}},
                                        {{300, 870, 2240}},
                                        {{530, 1840, 2480}},
                                        {{570, 840, 2410}}}};

// The amplitude of a harmonic at `hz` in `vowel`: a falling source spectrum shaped by three
// formant resonances.
double harmonic_gain(double hz, const Vowel& vowel) {
  constexpr std::array<double, 3> widths{90, 110, 140};
  constexpr std::array<double, 3> gains{6, 4, 2};
  double shape = 1;
  for (size_t j = 0; j < 3; ++j) {
    const double x = (hz - vowel.formants[j]) / widths[j];
    shape += gains[j] / (1 + x * x);
  }
  return shape / (1 + hz / 400);
}

double smoothstep(double u) {
  u = std::clamp(u, 0.0, 1.0);
  return u * u * (3 - 2 * u);
}

// The index of the note sounding at t, or -1.
int note_at(const SungMelody& m, double t) {
  const auto it = std::upper_bound(m.notes.begin(), m.notes.end(), t,
                                   [](double x, const SungNote& n) { return x < n.start; });
  if (it == m.notes.begin()) return -1;
  const int i = static_cast<int>(it - m.notes.begin()) - 1;
  return t < m.notes[static_cast<size_t>(i)].end ? i : -1;
}

bool legato(const SungMelody& m, int a, int b) {
  return a >= 0 && b < static_cast<int>(m.notes.size()) &&
         m.notes[static_cast<size_t>(a)].end >= m.notes[static_cast<size_t>(b)].start;
}

constexpr double kAttack = 0.04;
constexpr double kRelease = 0.06;

}  // namespace

SungMelody make_melody(double low_hz, double high_hz, double seconds, uint32_t seed) {
  SungMelody m;
  Random random(seed);
  const double room = std::pow(2.0, m.vibrato_cents / 1200);
  const double lowest = std::log2(low_hz * room) * 12;
  const double highest = std::log2(high_hz / room) * 12;
  const auto hz_of = [](double semitones) { return std::pow(2.0, semitones / 12); };
  double t = 0.3;
  const auto phrase = [&](const std::vector<double>& pitches) {
    for (double p : pitches) {
      const double length = 0.25 + 0.3 * random.uniform();
      m.notes.push_back({t, t + length, hz_of(p)});
      t += length;
    }
    t += 0.3 + 0.15 * random.uniform();
  };
  // The first phrase climbs over the whole range and comes back.
  std::vector<double> climb;
  const int steps = std::max(2, static_cast<int>((highest - lowest) / 3));
  for (int i = 0; i <= steps; ++i) climb.push_back(lowest + (highest - lowest) * i / steps);
  for (int i = steps - 1; i >= 0; i -= 2) climb.push_back(lowest + (highest - lowest) * i / steps);
  phrase(climb);
  while (t < seconds - 1) {
    std::vector<double> notes;
    const int count = 5 + static_cast<int>(random.uniform() * 4);
    double p = lowest + (highest - lowest) * random.uniform();
    for (int i = 0; i < count; ++i) {
      notes.push_back(std::round(p));
      p = std::clamp(p + (random.uniform() - 0.5) * 10, lowest, highest);
    }
    for (double& n : notes) n = std::clamp(n, lowest, highest);
    phrase(notes);
  }
  m.duration = t + 0.2;
  return m;
}

double sung_f0(const SungMelody& m, double t) {
  const int i = note_at(m, t);
  if (i < 0) return 0;
  const SungNote& n = m.notes[static_cast<size_t>(i)];
  double semitones = std::log2(n.hz) * 12;
  const double half = m.glide_seconds / 2;
  if (legato(m, i - 1, i) && t - n.start < half) {
    const double before = std::log2(m.notes[static_cast<size_t>(i) - 1].hz) * 12;
    semitones = before + (semitones - before) * smoothstep(0.5 + (t - n.start) / m.glide_seconds);
  } else if (legato(m, i, i + 1) && n.end - t < half) {
    const double after = std::log2(m.notes[static_cast<size_t>(i) + 1].hz) * 12;
    semitones += (after - semitones) * smoothstep((t - (n.end - half)) / m.glide_seconds);
  }
  // Vibrato sets in after the onset of each note.
  const double depth = m.vibrato_cents / 100 * smoothstep((t - n.start - 0.12) / 0.18);
  semitones += depth * std::sin(kTwoPi * m.vibrato_hz * t);
  return std::pow(2.0, semitones / 12);
}

double sung_level(const SungMelody& m, double t) {
  const int i = note_at(m, t);
  if (i < 0) return 0;
  // A phrase starts at the first note not sung legato from the one before and ends likewise.
  int first = i;
  while (legato(m, first - 1, first)) --first;
  int last = i;
  while (legato(m, last, last + 1)) ++last;
  const double start = m.notes[static_cast<size_t>(first)].start;
  const double end = m.notes[static_cast<size_t>(last)].end;
  return smoothstep((t - start) / kAttack) * smoothstep((end - t) / kRelease);
}

FrameTruth frame_truth(const SungMelody& m, int64_t frame, int32_t step, int32_t corr_len,
                       int32_t rate) {
  const double t0 = (static_cast<double>(frame) * step + corr_len / 2.0) / rate;
  const double guess = sung_f0(m, t0);
  const double t = guess > 0 ? t0 + 0.5 / guess : t0;
  FrameTruth truth;
  truth.f0 = sung_f0(m, t);
  truth.voiced = truth.f0 > 0 && sung_level(m, t) >= 0.2;
  truth.silent =
      sung_level(m, t - 0.02) == 0 && sung_level(m, t) == 0 && sung_level(m, t + 0.02) == 0;
  return truth;
}

const char* room_name(Room room) {
  switch (room) {
    case Room::dry:
      return "clean";
    case Room::reverb:
      return "reverb";
    case Room::noise:
      return "noise";
    case Room::breathy:
      return "breathy";
    case Room::noise10:
      return "noise10";
    case Room::pink:
      return "pink";
    case Room::pink10:
      return "pink10";
  }
  return "";
}

std::vector<float> render_melody(const SungMelody& m, int32_t rate, Room room, uint32_t seed) {
  const auto count = static_cast<size_t>(m.duration * rate);
  std::vector<double> dry(count, 0.0);
  const double top = std::min(0.45 * rate, 5500.0);
  double phase = 0;
  std::vector<double> gains;
  double norm = 1;
  for (size_t s = 0; s < count; ++s) {
    const double t = static_cast<double>(s) / rate;
    const double level = sung_level(m, t);
    const double f0 = sung_f0(m, t);
    if (f0 <= 0) continue;
    phase = std::fmod(phase + kTwoPi * f0 / rate, kTwoPi);
    if (s % 32 == 0 || gains.empty()) {
      const int note = std::max(note_at(m, t), 0);
      const Vowel& vowel = kVowels[static_cast<size_t>(note) % kVowels.size()];
      const int harmonics = std::max(1, static_cast<int>(top / f0));
      gains.assign(static_cast<size_t>(harmonics), 0.0);
      double power = 0;
      for (int k = 1; k <= harmonics; ++k) {
        gains[static_cast<size_t>(k) - 1] = harmonic_gain(k * f0, vowel);
        power += gains[static_cast<size_t>(k) - 1] * gains[static_cast<size_t>(k) - 1];
      }
      norm = 1 / std::sqrt(power);
    }
    // sin(k x) by the Chebyshev recurrence.
    const double c2 = 2 * std::cos(phase);
    double previous = 0;
    double current = std::sin(phase);
    double sum = 0;
    for (double g : gains) {
      sum += g * current;
      const double next = c2 * current - previous;
      previous = current;
      current = next;
    }
    dry[s] = 3000 * level * sum * norm;
  }

  std::vector<double> out = dry;
  if (room == Room::reverb) {
    // Four parallel combs and two all-passes, decaying by 60 dB in 0.7 s.
    constexpr std::array<double, 4> comb_ms{29.7, 37.1, 41.1, 43.7};
    constexpr double rt60 = 0.7;
    std::vector<double> wet(count, 0.0);
    for (double ms : comb_ms) {
      const auto delay = static_cast<size_t>(ms * 0.001 * rate);
      const double g = std::pow(10.0, -3 * ms * 0.001 / rt60);
      std::vector<double> line(count, 0.0);
      for (size_t s = 0; s < count; ++s) {
        line[s] = dry[s] + (s >= delay ? g * line[s - delay] : 0.0);
        wet[s] += line[s] / comb_ms.size();
      }
    }
    for (double ms : {5.0, 1.7}) {
      const auto delay = static_cast<size_t>(ms * 0.001 * rate);
      constexpr double g = 0.7;
      std::vector<double> y(count, 0.0);
      for (size_t s = 0; s < count; ++s) {
        const double x_delayed = s >= delay ? wet[s - delay] : 0.0;
        const double y_delayed = s >= delay ? y[s - delay] : 0.0;
        y[s] = -g * wet[s] + x_delayed + g * y_delayed;
      }
      wet = std::move(y);
    }
    for (size_t s = 0; s < count; ++s) out[s] = dry[s] + 0.5 * wet[s];
  } else if (room != Room::dry) {
    // White or pink noise 20 or 10 dB below the voice's level while it sings, or breath noise
    // 12 dB below it that comes and goes with the voice.
    double power = 0;
    size_t voiced = 0;
    for (size_t s = 0; s < count; ++s) {
      if (dry[s] != 0) {
        power += dry[s] * dry[s];
        ++voiced;
      }
    }
    const double rms = voiced > 0 ? std::sqrt(power / static_cast<double>(voiced)) : 1000;
    Random random(seed);
    std::vector<double> noise(count);
    for (double& v : noise) v = random.gaussian();
    if (room == Room::pink || room == Room::pink10) {
      // White noise through a three-pole approximation of a -3 dB/octave filter (Kellet's), made
      // unit-RMS again.
      double b0 = 0, b1 = 0, b2 = 0, power_pink = 0;
      for (double& v : noise) {
        b0 = 0.99765 * b0 + v * 0.0990460;
        b1 = 0.96300 * b1 + v * 0.2965164;
        b2 = 0.57000 * b2 + v * 1.0526913;
        v = b0 + b1 + b2 + v * 0.1848;
        power_pink += v * v;
      }
      const double scale = count > 0 ? 1 / std::sqrt(power_pink / static_cast<double>(count)) : 1;
      for (double& v : noise) v *= scale;
    }
    for (size_t s = 0; s < count; ++s) {
      double gain = 0.1;
      if (room == Room::noise10 || room == Room::pink10) gain = 0.316;
      if (room == Room::breathy) gain = 0.25 * sung_level(m, static_cast<double>(s) / rate);
      out[s] += gain * rms * noise[s];
    }
  }
  std::vector<float> samples(count);
  for (size_t s = 0; s < count; ++s) samples[s] = static_cast<float>(out[s]);
  return samples;
}

pitch::SignalBuffer steady_vowel(double hz, int32_t rate, double seconds) {
  std::vector<float> samples(static_cast<size_t>(seconds * rate), 0.0f);
  double phase = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    const double f = hz * std::pow(2.0, 0.2 / 12 * std::sin(kTwoPi * 5.5 * t));
    phase += kTwoPi * f / rate;
    double v = 0;
    for (int h = 1; h <= 7 && h * f < 0.45 * rate; ++h) {
      v += std::pow(10.0, -0.2 * (h - 1)) * std::sin(h * phase);
    }
    const double edge = std::min({1.0, t / 0.05, (seconds - t) / 0.05});
    samples[i] = static_cast<float>(6000 * v * std::max(edge, 0.0));
  }
  return signal_of(samples, rate);
}

pitch::SignalBuffer signal_of(const std::vector<float>& samples, int32_t rate) {
  pitch::SignalBuffer signal;
  signal.sample_rate = rate;
  signal.sample_count = static_cast<int32_t>(samples.size());
  signal.last_sample = signal.sample_count;
  signal.samples.resize(samples.size());
  for (size_t i = 0; i < samples.size(); ++i) {
    signal.samples[i] = std::clamp(std::round(samples[i]), -32768.0f, 32767.0f);
  }
  return signal;
}

}  // namespace tavlenor::testing
