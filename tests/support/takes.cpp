#include "support/takes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "support/wave_builder.h"

namespace tavlenor::testing {
namespace {

constexpr double kSeconds = 2.0;

bool singing(double t) { return (t >= 0.2 && t < 0.7) || (t >= 1.1 && t < 1.6); }

double harmonic_tone(double f0, double t) {
  const double phase = 2 * std::numbers::pi * f0 * t;
  return 0.6 * std::sin(phase) + 0.3 * std::sin(2 * phase) + 0.1 * std::sin(3 * phase);
}

// A small generator of its own, so that the noise is the same on every platform.
class Noise {
 public:
  // Uniform in [0, 1).
  double next() {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(state_ >> 11) / 9007199254740992.0;
  }
  // Roughly normal, mean 0 and deviation 1 (the sum of twelve uniforms).
  double normal() {
    double sum = -6;
    for (int i = 0; i < 12; ++i) sum += next();
    return sum;
  }

 private:
  uint64_t state_ = 0x853c49e6748fea9bull;
};

// The value of `part` at time t, full scale 1, or in steps of the coding when `step` says so.
double part_value(Part part, double t, double step, Noise& noise) {
  // The voice's notes have an RMS of about 0.5 * 0.48: hiss 35 dB below that.
  const double hiss_rms = 0.5 * 0.48 * std::pow(10.0, -35.0 / 20.0);
  switch (part) {
    case Part::silence:
      return 0;
    case Part::voice:
      return singing(t) ? 0.5 * harmonic_tone(220.0, t) : 0;
    case Part::soft_voice:
      return singing(t) ? 0.5 * std::pow(10.0, -25.0 / 20.0) * harmonic_tone(220.0, t) : 0;
    case Part::inverted_voice:
      return singing(t) ? -0.5 * harmonic_tone(220.0, t) : 0;
    case Part::drone:
      return 0.4 * harmonic_tone(110.0, t);
    case Part::dither:
      return step * std::floor(noise.next() * 3 - 1);
    case Part::hiss:
      return hiss_rms * noise.normal();
  }
  return 0;
}

}  // namespace

std::string take_wave(const std::vector<Part>& channels, int bits, uint32_t rate) {
  const auto frames = static_cast<int>(kSeconds * rate);
  const double full = bits == 8 ? 128.0 : 32768.0;
  Noise noise;
  std::vector<uint8_t> data;
  for (int n = 0; n < frames; ++n) {
    const double t = static_cast<double>(n) / rate;
    for (const Part part : channels) {
      const double x = part_value(part, t, 1.0 / full, noise);
      const auto v = static_cast<int>(std::lround(std::clamp(x * full, -full, full - 1)));
      if (bits == 8) {
        data.push_back(static_cast<uint8_t>(v + 128));
      } else {
        data.push_back(static_cast<uint8_t>(v & 0xff));
        data.push_back(static_cast<uint8_t>((v >> 8) & 0xff));
      }
    }
  }
  WaveSpec spec;
  spec.channels = static_cast<uint16_t>(channels.size());
  spec.sample_rate = rate;
  spec.bits = static_cast<uint16_t>(bits);
  return wave_bytes(spec, data);
}

}  // namespace tavlenor::testing
