#pragma once
// A recording for the command-line tests that only need something to analyse: one second of a
// 220 Hz tone at 16 kHz, 16-bit mono.

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "support/wave_builder.h"

namespace tavlenor::testing {

inline std::string tone_wave() {
  std::vector<int16_t> samples(16000);
  for (size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<int16_t>(
        8000 * std::sin(2 * std::numbers::pi * 220 * static_cast<double>(i) / 16000.0));
  }
  return wave_bytes(WaveSpec{}.with_sample_rate(16000), pcm16(samples));
}

}  // namespace tavlenor::testing
