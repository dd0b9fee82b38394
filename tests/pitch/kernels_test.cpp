// The vector kernels against the plain routines, bit for bit, in every form they choose between:
// few or many windows (or frames) side by side, low and high LPC orders, silent windows among
// sounding ones, windows of lags that end at the top of the range.

#include "pitch/kernels.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "pitch/candidates.h"
#include "pitch/signal_primitives.h"
#include "support/fake_dialogs.h"

namespace tavlenor::pitch {
namespace {

uint32_t bits(float v) { return std::bit_cast<uint32_t>(v); }

// A vowel-like sound whose pitch and colour change along the signal.
std::vector<float> sound(int n) {
  std::vector<float> x(n);
  for (int i = 0; i < n; ++i) {
    const double t = i * 0.013;
    x[i] = static_cast<float>(std::round(6000 * std::sin(t * (1 + i * 1e-5)) +
                                         2500 * std::sin(3.1 * t) + 700 * std::sin(11.7 * t)));
  }
  return x;
}

TEST(AnalyseWindows, EqualsThePlainRoutinesInEveryForm) {
  struct Case {
    int w;  // window samples
    int p;  // LPC order
  };
  for (const Case c :
       {Case{240, 10}, Case{480, 18}, Case{1323, 46}, Case{1440, 50}, Case{2970, 100}}) {
    testing::FakeDialogs dialogs;
    SignalPrimitives primitives(dialogs);
    const int step = c.w / 3;
    std::vector<float> x = sound(c.w + 9 * step);
    // The third window is silent.
    std::fill(x.begin() + 2 * step, x.begin() + 2 * step + c.w, 0.0f);

    WindowLpcSpec spec;
    spec.n = c.w - 1;
    spec.w = c.w;
    spec.p = c.p;
    spec.preemph = 0.4f;
    spec.correction = noise_correction(30);
    const std::vector<float> rms_weights(primitives.energy_weights(c.w, hanning),
                                         primitives.energy_weights(c.w, hanning) + c.w);
    const std::vector<float> lpc_weights(primitives.window_weights(hanning, spec.n),
                                         primitives.window_weights(hanning, spec.n) + spec.n);
    spec.rms_weights = rms_weights.data();
    spec.lpc_weights = lpc_weights.data();
    std::vector<float> scratch(analysis_scratch_floats(spec.n, spec.w));

    for (int count = 1; count <= analysis_windows_max; ++count) {
      const float* windows[analysis_windows_max];
      for (int l = 0; l < count; ++l) windows[l] = x.data() + (l + 30 - count) % 10 * step;
      WindowLpc got[analysis_windows_max];
      analyse_windows(spec, windows, count, scratch.data(), got);
      for (int l = 0; l < count; ++l) {
        float pred[max_lpc_order + 1];
        float r[max_lpc_order + 1];
        float e;
        ASSERT_EQ(primitives.lpc(c.p, 30, spec.n, windows[l], pred, r, &e, 0.4f, hanning), 1);
        const float rms = primitives.wind_energy(windows[l], c.w, hanning);
        float b[max_lpc_order];
        float cc;
        coef_autocorrelation(pred + 1, b, &cc, c.p);
        SCOPED_TRACE(::testing::Message()
                     << "w " << c.w << " p " << c.p << " count " << count << " lane " << l);
        for (int k = 0; k <= c.p; ++k) ASSERT_EQ(bits(got[l].r[k]), bits(r[k])) << "r " << k;
        EXPECT_EQ(bits(got[l].e), bits(e));
        EXPECT_EQ(bits(got[l].rms), bits(rms));
        for (int k = 0; k < c.p; ++k) ASSERT_EQ(bits(got[l].b[k]), bits(b[k])) << "b " << k;
        EXPECT_EQ(bits(got[l].c), bits(cc));
      }
    }
  }
}

TEST(DotWindows, EqualsPlainSumsForAnyNumberOfWindows) {
  const int size = 61;
  const std::vector<float> y = sound(size + 200 + kernel_width);
  for (int count = 1; count <= 9; ++count) {
    std::vector<int> starts;
    for (int c = 0; c < count; ++c) starts.push_back(5 + 23 * c);
    std::vector<float> sums(count * 7);
    std::vector<double> energies(count);
    dot_windows(y.data(), y.data(), size, starts.data(), count, 7, sums.data(), energies.data());
    for (int c = 0; c < count; ++c) {
      double e = 0;
      for (int j = 0; j < size; ++j) e += y[starts[c] + j] * y[starts[c] + j];
      EXPECT_EQ(energies[c], e) << count << " " << c;
      for (int l = 0; l < 7; ++l) {
        float s = 0;
        for (int j = 0; j < size; ++j) s += y[j] * y[starts[c] + l + j];
        EXPECT_EQ(bits(sums[c * 7 + l]), bits(s)) << count << " " << c << " " << l;
      }
    }
  }
}

// Frames of `length` samples each in arrays of exactly that size (a read beyond shows under the
// address sanitizer), cut from a sound at uneven offsets; frame 4 silent, frame 9 constant.
std::vector<std::vector<float>> frames_of(int count, int length) {
  const std::vector<float> x = sound(count * 37 + length);
  std::vector<std::vector<float>> frames;
  for (int f = 0; f < count; ++f) {
    frames.emplace_back(x.begin() + f * 37, x.begin() + f * 37 + length);
  }
  std::fill(frames[4].begin(), frames[4].end(), 0.0f);
  std::fill(frames[9].begin(), frames[9].end(), 1234.0f);
  return frames;
}

TEST(CoarseCorrelations, EqualCrossfForAnyNumberOfFrames) {
  testing::FakeDialogs dialogs;
  for (const CoarseGeometry g : {CoarseGeometry{21, 2, 18}, CoarseGeometry{13, 1, 40}}) {
    const int total = g.size + g.first_lag + g.lags;
    const std::vector<std::vector<float>> frames = frames_of(30, total);
    std::vector<float> scratch(coarse_scratch_floats(g));
    for (int count = 1; count <= coarse_frames_max; ++count) {
      const float* rows[coarse_frames_max];
      for (int f = 0; f < count; ++f) rows[f] = frames[(f + count) % 30].data();
      std::vector<float> correl(static_cast<size_t>(count) * g.lags);
      std::vector<float> best(count);
      coarse_correlations(g, rows, count, scratch.data(), correl.data(), best.data());
      for (int f = 0; f < count; ++f) {
        Correlator plain(dialogs);
        std::vector<float> expected(g.lags);
        int best_lag;
        float best_value;
        plain.crossf(rows[f], g.size, g.first_lag, g.lags, &best_lag, &best_value, expected.data());
        SCOPED_TRACE(::testing::Message()
                     << "size " << g.size << " count " << count << " frame " << f);
        EXPECT_EQ(bits(best[f]), bits(best_value));
        for (int k = 0; k < g.lags; ++k) {
          ASSERT_EQ(bits(correl[f * g.lags + k]), bits(expected[k])) << "lag " << k;
        }
      }
    }
  }
}

TEST(FineCorrelations, EqualCrossfiAtEveryStartForAnyNumberOfWindows) {
  const int size = 40;
  const int first = 20;
  const int lags = 60;
  const int total = size + first + lags;
  const int last = first + lags - 1;
  testing::FakeDialogs dialogs;
  std::vector<std::vector<float>> frames = frames_of(12, total);
  frames.erase(frames.begin() + 9);
  frames.erase(frames.begin() + 4);
  // Every window start of every frame, in lanes beside windows of other frames.
  struct Expected {
    FineWindow window;
    int end;
    std::vector<float> values;
  };
  std::vector<Expected> all;
  for (const std::vector<float>& frame : frames) {
    Correlator plain(dialogs);
    plain.prepare_references(frame.data(), 0, size, 1);
    const ReferenceWindow reference = plain.references()[0];
    for (int start = first; start <= last; ++start) {
      std::vector<float> correl(lags);
      const int32_t location = start + fine_lags / 2;
      int best_lag;
      float best_value;
      plain.crossfi(frame.data(), size, first, lags, fine_lags, &reference, &best_lag, &best_value,
                    correl.data(), &location, 1);
      const int end = std::min(start + fine_lags - 1, last);
      all.push_back({{frame.data(), total, start, reference.mean, reference.energy},
                     end,
                     std::vector<float>(correl.begin() + (start - first),
                                        correl.begin() + (end - first) + 1)});
    }
  }
  std::vector<float> scratch(fine_scratch_floats(size));
  size_t at = 0;
  for (int count = 1; at < all.size(); count = count % kernel_width + 1) {
    const int n = static_cast<int>(std::min<size_t>(count, all.size() - at));
    FineWindow windows[kernel_width];
    for (int c = 0; c < n; ++c) windows[c] = all[at + c].window;
    std::vector<float> values(static_cast<size_t>(n) * kernel_width);
    fine_correlations(size, windows, n, scratch.data(), values.data());
    for (int c = 0; c < n; ++c) {
      const Expected& e = all[at + c];
      SCOPED_TRACE(::testing::Message() << "count " << n << " start " << e.window.start);
      for (size_t l = 0; l < e.values.size(); ++l) {
        ASSERT_EQ(bits(values[c * kernel_width + l]), bits(e.values[l])) << "lag " << l;
      }
    }
    at += n;
  }
}

}  // namespace
}  // namespace tavlenor::pitch
