#include "auto/note_evidence.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace tavlenor {
namespace {

constexpr int kSize = 256;  // spectrum points: about 23 ms at the reduced rate
constexpr int kHalf = kSize / 2;
constexpr int kBands = 16;

// The power spectrum of kSize real samples: a radix-2 transform of kHalf complex points (the even
// samples as real parts, the odd ones as imaginary parts) and the pass that parts the two again,
// with the twiddles and bit reversal worked out once per measurement. (A library transform would
// be one more dependency of every build, the Windows one included, for 256 points per frame.)
class SmallFourier {
 public:
  SmallFourier() {
    for (int i = 0; i <= kHalf; ++i) {
      const double angle = -2 * std::numbers::pi * i / kSize;
      cos_[static_cast<size_t>(i)] = static_cast<float>(std::cos(angle));
      sin_[static_cast<size_t>(i)] = static_cast<float>(std::sin(angle));
    }
    for (int i = 0, j = 0; i < kHalf; ++i) {
      reversed_[static_cast<size_t>(i)] = j;
      int bit = kHalf >> 1;
      for (; j & bit; bit >>= 1) j ^= bit;
      j |= bit;
    }
  }

  // |X[k]|^2 for k = 0 .. kHalf of the samples x.
  void power(const std::array<float, kSize>& x, std::array<float, kHalf + 1>& out) const {
    std::array<float, kHalf> re{}, im{};
    for (int i = 0; i < kHalf; ++i) {
      const auto j = static_cast<size_t>(reversed_[static_cast<size_t>(i)]);
      re[j] = x[static_cast<size_t>(2 * i)];
      im[j] = x[static_cast<size_t>(2 * i + 1)];
    }
    for (int half = 1; half < kHalf; half <<= 1) {
      // Twiddles of the kHalf-point transform are every second one of the kSize-point table.
      const int stride = 2 * (kHalf / (2 * half));
      for (int start = 0; start < kHalf; start += 2 * half) {
        for (int k = 0; k < half; ++k) {
          const auto a = static_cast<size_t>(start + k);
          const auto b = a + static_cast<size_t>(half);
          const float c = cos_[static_cast<size_t>(k * stride)];
          const float d = sin_[static_cast<size_t>(k * stride)];
          const float tr = c * re[b] - d * im[b];
          const float ti = c * im[b] + d * re[b];
          re[b] = re[a] - tr;
          im[b] = im[a] - ti;
          re[a] += tr;
          im[a] += ti;
        }
      }
    }
    for (int k = 0; k <= kHalf; ++k) {
      const auto a = static_cast<size_t>(k % kHalf);
      const auto b = static_cast<size_t>((kHalf - k) % kHalf);
      // The even samples' spectrum E and the odd ones' O at bin k; X = E + W^k O.
      const float er = 0.5f * (re[a] + re[b]), ei = 0.5f * (im[a] - im[b]);
      const float orr = 0.5f * (im[a] + im[b]), oi = -0.5f * (re[a] - re[b]);
      const float c = cos_[static_cast<size_t>(k)], d = sin_[static_cast<size_t>(k)];
      const float xr = er + c * orr - d * oi;
      const float xi = ei + c * oi + d * orr;
      out[static_cast<size_t>(k)] = xr * xr + xi * xi;
    }
  }

 private:
  std::array<float, kHalf + 1> cos_{};
  std::array<float, kHalf + 1> sin_{};
  std::array<int, kHalf> reversed_{};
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
  std::array<float, kSize> x{};
  std::array<float, kHalf + 1> spectrum{};
  std::vector<std::array<float, kBands>> shape(count);
  const float scale = 1.0f / static_cast<float>(reduce);
  const int16_t* whole = signal.whole_data();
  const float* floats = signal.samples.data();
  const auto sample = [whole, floats](int64_t i) {
    return whole != nullptr ? static_cast<float>(whole[i]) : floats[i];
  };
  for (size_t f = 0; f < count; ++f) {
    const int64_t centre = static_cast<int64_t>(f) * step + step / 2;
    const int64_t first = centre - int64_t{kSize} / 2 * reduce;
    if (first >= held) break;
    const bool inside = first >= 0 && first + int64_t{kSize} * reduce <= held;
    for (int i = 0; i < kSize; ++i) {
      float sum = 0;
      const int64_t at = first + int64_t{i} * reduce;
      if (inside) {
        for (int r = 0; r < reduce; ++r) sum += sample(at + r);
      } else {
        for (int r = 0; r < reduce; ++r)
          if (at + r >= 0 && at + r < held) sum += sample(at + r);
      }
      x[static_cast<size_t>(i)] = sum * scale * window[static_cast<size_t>(i)];
    }
    // The level every frame, from the windowed samples (the window's own power is 3/8).
    float square = 0;
    for (float v : x) square += v * v;
    e.level[f] = 10 * std::log10(square / (kSize * 0.375f) + 1e-3f);
    fourier.power(x, spectrum);
    std::array<float, kBands> band{};
    float total = 0, high = 0;
    for (int b = 0; b < kBands; ++b) {
      for (int k = edge[static_cast<size_t>(b)]; k < edge[static_cast<size_t>(b) + 1]; ++k) {
        const float p = spectrum[static_cast<size_t>(k)];
        band[static_cast<size_t>(b)] += p;
        if (k >= high_from) high += p;
      }
      total += band[static_cast<size_t>(b)];
    }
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
