#include "auto/note_evidence.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <numbers>

namespace tavlenor {
namespace {

constexpr int kSize = 256;  // spectrum points: about 23 ms at the reduced rate
constexpr int kBands = 16;

// An in-place radix-2 transform of kSize points with its twiddles and bit reversal worked out
// once per measurement. (A library transform would be one more dependency of every build, the
// Windows one included, for 256 points per frame.)
class SmallFourier {
 public:
  SmallFourier() {
    for (int i = 0; i < kSize / 2; ++i)
      twiddle_[static_cast<size_t>(i)] =
          std::polar(1.0f, -2 * std::numbers::pi_v<float> * i / kSize);
    for (int i = 0, j = 0; i < kSize; ++i) {
      reversed_[static_cast<size_t>(i)] = j;
      int bit = kSize >> 1;
      for (; j & bit; bit >>= 1) j ^= bit;
      j |= bit;
    }
  }

  void transform(std::array<std::complex<float>, kSize>& x) const {
    for (int i = 0; i < kSize; ++i) {
      const int j = reversed_[static_cast<size_t>(i)];
      if (i < j) std::swap(x[static_cast<size_t>(i)], x[static_cast<size_t>(j)]);
    }
    for (int half = 1; half < kSize; half <<= 1) {
      const int stride = kSize / (2 * half);
      for (int start = 0; start < kSize; start += 2 * half) {
        for (int k = 0; k < half; ++k) {
          const auto a = static_cast<size_t>(start + k);
          const auto b = a + static_cast<size_t>(half);
          const std::complex<float> t = twiddle_[static_cast<size_t>(k * stride)] * x[b];
          x[b] = x[a] - t;
          x[a] += t;
        }
      }
    }
  }

 private:
  std::array<std::complex<float>, kSize / 2> twiddle_{};
  std::array<int, kSize> reversed_{};
};

}  // namespace

NoteEvidence measure_note_evidence(const pitch::SignalBuffer& signal, int32_t step,
                                   int32_t frames) {
  NoteEvidence e;
  const auto count = static_cast<size_t>(std::max(frames, 0));
  e.level.assign(count, -100.0f);
  e.change.assign(count, 0.0f);
  e.high_share.assign(count, 0.0f);
  const int64_t held = signal.held();
  if (count == 0 || held == 0 || signal.sample_rate <= 0 || step <= 0) return e;

  // Blocks of `reduce` samples averaged: about 11 kHz, enough for the formants and the hiss of a
  // consonant (the average is a gentle low-pass; what folds back above it is weak).
  const int reduce = std::max(1, static_cast<int>(std::lround(signal.sample_rate / 11025.0)));
  const double rate = static_cast<double>(signal.sample_rate) / reduce;
  // Band edges spaced evenly in log frequency from 100 Hz to the reduced Nyquist frequency.
  std::array<int, kBands + 1> edge{};
  for (int b = 0; b <= kBands; ++b) {
    const double hz = 100.0 * std::pow(rate / 2 / 100.0, static_cast<double>(b) / kBands);
    edge[static_cast<size_t>(b)] =
        std::clamp(static_cast<int>(hz / rate * kSize), 1 + b, kSize / 2);
  }
  const int high_from = std::clamp(static_cast<int>(2000.0 / rate * kSize), 1, kSize / 2);
  std::array<float, kSize> window{};
  for (int i = 0; i < kSize; ++i)
    window[static_cast<size_t>(i)] =
        0.5f - 0.5f * std::cos(2 * std::numbers::pi_v<float> * (i + 0.5f) / kSize);
  const SmallFourier fourier;
  std::array<std::complex<float>, kSize> x{};
  std::vector<std::array<float, kBands>> shape(count);
  const float scale = 1.0f / (reduce * 1.0f);
  for (size_t f = 0; f < count; ++f) {
    const int64_t centre = static_cast<int64_t>(f) * step + step / 2;
    const int64_t first = centre - int64_t{kSize} / 2 * reduce;
    if (first >= held) break;
    for (int i = 0; i < kSize; ++i) {
      float sum = 0;
      const int64_t at = first + int64_t{i} * reduce;
      for (int r = 0; r < reduce; ++r) {
        const int64_t s = at + r;
        if (s >= 0 && s < held) sum += signal.sample(s);
      }
      x[static_cast<size_t>(i)] = {sum * scale * window[static_cast<size_t>(i)], 0.0f};
    }
    fourier.transform(x);
    std::array<float, kBands> band{};
    float total = 0, high = 0;
    for (int b = 0; b < kBands; ++b) {
      for (int k = edge[static_cast<size_t>(b)]; k < edge[static_cast<size_t>(b) + 1]; ++k) {
        const float p = std::norm(x[static_cast<size_t>(k)]);
        band[static_cast<size_t>(b)] += p;
        if (k >= high_from) high += p;
      }
      total += band[static_cast<size_t>(b)];
    }
    // Mean square of the windowed samples (the window's own power is 3/8).
    const float mean_square = 2 * total / (kSize * kSize * 0.375f);
    e.level[f] = 10 * std::log10(mean_square + 1e-3f);
    e.high_share[f] = total > 0 ? high / total : 0.0f;
    // The shape: each band's level against the frame's, with a floor 20 dB under the mean band
    // so that near-empty bands do not swing.
    const float floor = total / kBands * 0.01f + 1e-6f;
    const float mean_db = 10 * std::log10(total / kBands + floor);
    for (int b = 0; b < kBands; ++b)
      shape[f][static_cast<size_t>(b)] =
          10 * std::log10(band[static_cast<size_t>(b)] + floor) - mean_db;
  }
  for (size_t f = 2; f < count; ++f) {
    float sum = 0;
    for (int b = 0; b < kBands; ++b)
      sum += std::fabs(shape[f][static_cast<size_t>(b)] - shape[f - 2][static_cast<size_t>(b)]);
    e.change[f] = sum / kBands;
  }
  return e;
}

}  // namespace tavlenor
