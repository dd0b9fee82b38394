// The vector kernels against the plain routines, bit for bit, in every form they choose between:
// few or many windows side by side, low and high LPC orders, silent windows among sounding ones.

#include "pitch/kernels.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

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

}  // namespace
}  // namespace tavlenor::pitch
