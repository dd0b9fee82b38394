#include "pitch/decimation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "pitch/records.h"
#include "support/fake_dialogs.h"

namespace tavlenor::pitch {
namespace {

// The full filter as the decimator applies it: h mirrored around the centre tap.
std::vector<float> full_filter(const std::vector<float>& h) {
  const int n = static_cast<int>(h.size());
  std::vector<float> f(2 * n - 1);
  for (int t = 0; t < n; ++t) f[t] = h[n - 1 - t];
  for (int t = 1; t < n; ++t) f[n - 1 + t] = h[t];
  return f;
}

// One filter output centred on x[centre], samples outside x counting as 0, summed as the
// decimator sums.
float direct_output(const std::vector<float>& f, const std::vector<float>& x, int centre) {
  const int half = static_cast<int>(f.size()) / 2;
  float sum = 0;
  for (int t = 0; t < static_cast<int>(f.size()); ++t) {
    const int at = centre - half + t;
    sum += f[t] * (at >= 0 && at < static_cast<int>(x.size()) ? x[at] : 0.0f);
  }
  return sum >= 0 ? sum + 0.5f : sum - 0.5f;
}

std::vector<float> test_signal(int n) {
  std::vector<float> x(n);
  for (int i = 0; i < n; ++i) {
    x[i] = std::round(3000 * std::sin(i * 0.071) + 1200 * std::sin(i * 0.53 + 1) + 40 * (i % 7));
  }
  return x;
}

TEST(DesignLowpass, IsAWindowedSincWithTheCentreTapFirst) {
  std::vector<float> h(41);
  int length = 80;
  EXPECT_EQ(design_lowpass(0.0625f, &length, h.data()), 1);
  EXPECT_EQ(length, 81);
  // The outermost taps get the smallest weights; the centre keeps its full value 2 fc.
  EXPECT_NEAR(h[0], 0.125f * static_cast<float>(0.5 - 0.5 * std::cos(40.5f * 6.2831855f / 81)),
              1e-7);
  EXPECT_NEAR(h[8], 0.0f, 1e-6);  // the first zero of the sinc: 8 samples at a cut-off of 1/16
  EXPECT_LT(std::fabs(h[40]), std::fabs(h[1]));
  float gain = h[0];
  for (int k = 1; k < 41; ++k) gain += 2 * h[k];
  EXPECT_NEAR(gain, 1.0f, 0.01f);
}

TEST(DecimationFactor, BringsEveryRateDownToTwoToFourKilohertz) {
  EXPECT_EQ(decimation_factor(16000), 8);
  EXPECT_EQ(decimation_factor(22050), 11);
  EXPECT_EQ(decimation_factor(44100), 22);
  EXPECT_EQ(decimation_factor(48000), 24);
  EXPECT_EQ(decimation_factor(8000), 4);
  EXPECT_EQ(decimation_factor(3999), 1);
  EXPECT_EQ(decimation_factor(1000), 1);  // no factor 0 below 2000 Hz
}

class Downsample : public ::testing::Test {
 protected:
  testing::FakeDialogs dialogs;
  Decimator decimator{dialogs};
};

TEST_F(Downsample, FirstBufferAtSixteenKilohertz) {
  // 18 frames of a 3320-sample buffer ask for (17 * 160 + 321) / 8 = 380 outputs.
  const AnalysisConstants k = derive_constants(PitchParams{}, 16000);
  int count = (17 * k.step + k.frame_span) / 8;
  ASSERT_EQ(count, 380);
  std::vector<float> x(3320, 0.0f);
  x[800] = 1;
  const float* y = decimator.downsample(x.data(), 3320, k.advance, 16000, &count, 8, true, false);
  ASSERT_NE(y, nullptr);
  EXPECT_EQ(count, 380);
  EXPECT_EQ(decimator.filter_length(), 81);
  ASSERT_EQ(decimator.half_filter().size(), 41u);
  // Output k is centred on input sample 8k: the impulse meets the centre tap at output 100.
  const std::vector<float>& h = decimator.half_filter();
  EXPECT_EQ(y[100], h[0] + 0.5f);
  EXPECT_EQ(y[99], h[8] >= 0 ? h[8] + 0.5f : h[8] - 0.5f);
  EXPECT_EQ(y[101], h[8] >= 0 ? h[8] + 0.5f : h[8] - 0.5f);
  EXPECT_EQ(y[50], 0.5f);  // nothing there: a zero sum is moved up by half a unit
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(Downsample, ConstantInputGivesTheZeroFrequencyGainPlusAHalf) {
  std::vector<float> x(3320, 1.0f);
  int count = 380;
  const float* y = decimator.downsample(x.data(), 3320, 2880, 16000, &count, 8, true, false);
  ASSERT_NE(y, nullptr);
  const std::vector<float> f = full_filter(decimator.half_filter());
  float gain = 0;
  for (float v : f) gain += v;
  // The first (n - 1) / d outputs reach back into the cleared history.
  const int n = static_cast<int>(decimator.half_filter().size());
  for (int k = 0; k < count; ++k) {
    if (k < (n - 1) / 8) {
      EXPECT_NE(y[k], gain + 0.5f) << k;
    } else {
      EXPECT_EQ(y[k], gain + 0.5f) << k;
    }
  }
}

TEST_F(Downsample, ConsecutiveBuffersFilterAsOneSignal) {
  // Buffers of 3320 samples advancing by 2880, as at 16 kHz; the last one shorter.
  const int S = 3320;
  const int A = 2880;
  const std::vector<float> signal = test_signal(3 * A + 1500);
  std::vector<float> f;
  for (int b = 0; b < 4; ++b) {
    const int start = b * A;
    const int m = std::min<int>(S, static_cast<int>(signal.size()) - start);
    const bool last = m < S;
    const int frames = (m - 440) / 160;
    int count = ((frames - 1) * 160 + 321) / 8;
    const int asked = count;
    const float* y =
        decimator.downsample(signal.data() + start, m, A, 16000, &count, 8, b == 0, last);
    ASSERT_NE(y, nullptr);
    if (b == 0) f = full_filter(decimator.half_filter());
    for (int k = 0; k < asked; ++k) {
      ASSERT_EQ(y[k], direct_output(f, signal, start + 8 * k)) << "buffer " << b << " output " << k;
    }
    if (last) {
      // The run-out: (m - asked * 8) / 8 more outputs, from zeros shifted in.
      EXPECT_EQ(count, asked + (m - asked * 8) / 8);
      break;
    }
  }
}

TEST_F(Downsample, NoDecimationBelowFourKilohertz) {
  std::vector<float> x(500, 3.0f);
  int count = 10;
  EXPECT_EQ(decimator.downsample(x.data(), 500, 300, 3000, &count, 1, true, false), x.data());
  EXPECT_EQ(decimator.filter_length(), 0);  // no filter designed
}

TEST_F(Downsample, BadParametersAreReported) {
  std::vector<float> x(100, 0.0f);
  int count = 10;
  int none = 0;
  EXPECT_EQ(decimator.downsample(nullptr, 100, 50, 16000, &count, 8, true, false), nullptr);
  EXPECT_EQ(decimator.downsample(x.data(), 0, 50, 16000, &count, 8, true, false), nullptr);
  EXPECT_EQ(decimator.downsample(x.data(), 100, 50, 16000, &count, 0, true, false), nullptr);
  EXPECT_EQ(decimator.downsample(x.data(), 100, 50, 16000, &none, 8, true, false), nullptr);
  ASSERT_EQ(dialogs.messages.size(), 4u);
  for (const auto& m : dialogs.messages) {
    EXPECT_EQ(m.text, "Bad parameters passed to downsample()");
    EXPECT_EQ(m.caption, "");
  }
  float out[4];
  EXPECT_EQ(decimator.downsamp(nullptr, out, 100, &count, 50, 8, 41, out, 0), 0);
  // Reported through the port like every other failure, never printed.
  ASSERT_EQ(dialogs.messages.size(), 5u);
  EXPECT_EQ(dialogs.messages[4].text, "Bad signal(s) passed to downsamp()");
}

TEST_F(Downsample, ANewAnalysisStartsFromClearedHistory) {
  const std::vector<float> loud(3320, 20000.0f);
  std::vector<float> quiet(3320, 0.0f);
  int count = 380;
  decimator.downsample(loud.data(), 3320, 2880, 16000, &count, 8, true, false);
  const float* y = decimator.downsample(quiet.data(), 3320, 2880, 16000, &count, 8, true, false);
  EXPECT_EQ(y[0], 0.5f);
}

}  // namespace
}  // namespace tavlenor::pitch
