/*
 * Checks the numeric building blocks of the tracker: windows, windowed energy, autocorrelation,
 * linear prediction and the Itakura distance. Expected values come from short hand-made inputs,
 * closed formulas or a second instance given the same call. The later tests chain the functions:
 * lpc yields a predictor, a normalized autocorrelation and an error, coef_autocorrelation turns
 * the predictor into b and c, and itakura_distance weighs those against an autocorrelation and its
 * error. Array layout matters along that chain, because some functions include the leading 1 and
 * others leave it out.
 */
#include "pitch/signal_primitives.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "support/fake_dialogs.h"

namespace tavlenor::pitch {
namespace {

class Primitives : public ::testing::Test {
 protected:
  // Declared before primitives, whose initializer takes it: members are constructed in declaration
  // order. GoogleTest builds a new fixture for each test, so messages do not carry over.
  testing::FakeDialogs dialogs;
  SignalPrimitives primitives{dialogs};
};

// The period is in samples and need not be whole, and the phase is in radians.
std::vector<float> sine(int n, double period, double amplitude, double phase = 0) {
  std::vector<float> x(n);
  for (int i = 0; i < n; ++i) {
    x[i] = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * i / period + phase));
  }
  return x;
}

TEST_F(Primitives, WindowsAreSymmetricPositiveAndPeakInTheMiddle) {
  for (int type : {hamming, hanning_fourth, hanning}) {
    // One odd and one even length. With 7 points the middle index lies exactly on the centre; with
    // 480, index 240 lies half a sample past it, so the peak is compared with a tolerance.
    for (int n : {7, 480}) {
      std::vector<float> w(n);
      ASSERT_EQ(primitives.xget_window(w.data(), n, type), 1);
      for (int i = 0; i < n; ++i) {
        EXPECT_GT(w[i], 0.0f) << type << " " << n << " " << i;
        EXPECT_NEAR(w[i], w[n - 1 - i], 1e-6) << type << " " << n << " " << i;
      }
      EXPECT_NEAR(w[n / 2], 1.0f, type == hamming ? 1e-3 : 0.03) << type << " " << n;
    }
  }
  // The half-sample offset keeps the end points above zero: for four points the values are about
  // 0.146, 0.854, 0.854 and 0.146.
  std::vector<float> w(4);
  primitives.xget_window(w.data(), 4, hanning);
  // theta = (i + 0.5) * 6.2831854 / 4, computed in double.
  EXPECT_EQ(w[0], static_cast<float>(0.5 - 0.5 * std::cos(0.5 * 6.2831854 / 4)));
  EXPECT_EQ(w[1], static_cast<float>(0.5 - 0.5 * std::cos(1.5 * 6.2831854 / 4)));
}

TEST_F(Primitives, PreEmphasisReadsOneSampleMoreThanItWrites) {
  // Five inputs for four outputs, because each output needs the following sample. The first is 3 -
  // 0.4 * 1 = 2.6 and the last 15 - 0.4 * 10 = 11.
  const std::vector<float> x = {1, 3, 6, 10, 15};
  std::vector<float> out(4);
  ASSERT_EQ(primitives.window(x.data(), out.data(), 4, 0.4f, rectangular), 1);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(out[i], x[i + 1] - 0.4f * x[i]) << i;

  std::vector<float> w(4);
  primitives.xget_window(w.data(), 4, hanning);
  ASSERT_EQ(primitives.window(x.data(), out.data(), 4, 0.4f, hanning), 1);
  // The weight multiplies the finished difference. Weighting the samples first would give other
  // values, and the comparison is exact.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(out[i], w[i] * (x[i + 1] - 0.4f * x[i])) << i;
}

TEST_F(Primitives, UnknownWindowTypeIsReportedAndRefused) {
  const std::vector<float> x(8, 1.0f);
  // The fill value of -1 shows that a refused call leaves the output as it was.
  std::vector<float> out(8, -1.0f);
  EXPECT_EQ(primitives.window(x.data(), out.data(), 8, 0, 7), 0);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, "Unknown window type (7) requested in window()");
  EXPECT_EQ(dialogs.messages[0].caption, "");
  EXPECT_EQ(dialogs.messages[0].owner, platform::Owner::none);
  EXPECT_EQ(out[0], -1.0f);
}

TEST_F(Primitives, WindowedEnergyOfSilenceConstantAndSine) {
  const int n = 480;
  // The temporary vector lives until the end of the full expression, so its data pointer stays
  // valid during the call.
  EXPECT_EQ(primitives.wind_energy(std::vector<float>(n, 0.0f).data(), n, hanning), 0.0f);

  std::vector<float> w(n);
  primitives.xget_window(w.data(), n, hanning);
  // For a Hanning window the mean of the squared weights is 3/8, so a constant of 1000 gives about
  // 1000 * sqrt(0.375) = 612.
  float squares = 0;
  for (float v : w) squares += v * v;
  const float c = 1000;
  EXPECT_NEAR(primitives.wind_energy(std::vector<float>(n, c).data(), n, hanning),
              c * std::sqrt(squares / n), 0.01);

  // Not compensated for the window: a Hanning-weighted sine keeps about 0.61 of its RMS.
  const std::vector<float> s = sine(n, 32, 1000);
  // 480 samples hold 15 whole periods of 32, so the position of the sine under the window does not
  // disturb the result: 0.612 * 707 is about 433.
  EXPECT_NEAR(primitives.wind_energy(s.data(), n, hanning), 0.61 * 1000 / std::sqrt(2.0), 2.0);
}

TEST_F(Primitives, WindowedEnergyFollowsChangesOfLengthAndType) {
  const std::vector<float> x = sine(480, 40, 3000, 0.3);
  const float at480 = primitives.wind_energy(x.data(), 480, hanning);
  // Going from 480 to 320 and back exposes a window kept from an earlier call. If it were reused
  // after the length changed, the later results would differ from the first.
  const float at320 = primitives.wind_energy(x.data(), 320, hanning);
  EXPECT_NE(at480, at320);
  EXPECT_EQ(primitives.wind_energy(x.data(), 480, hanning), at480);
  EXPECT_EQ(primitives.wind_energy(x.data(), 480, hanning), at480);

  // An instance that has seen no other length or type must agree to the last bit, so results may
  // not depend on earlier calls.
  SignalPrimitives fresh(dialogs);
  EXPECT_EQ(fresh.wind_energy(x.data(), 320, hanning), at320);
  const float hamming480 = fresh.wind_energy(x.data(), 480, hamming);
  EXPECT_NE(hamming480, at480);
  SignalPrimitives other(dialogs);
  EXPECT_EQ(other.wind_energy(x.data(), 480, hamming), hamming480);
}

TEST(Autocorrelate, SilentFrameCountsAsWhiteNoise) {
  const std::vector<float> zeros(100, 0.0f);
  // Order 10 needs 11 entries, lags 0 to 10.
  float r[11];
  float rms = -1;
  autocorrelate(100, zeros.data(), 10, r, &rms);
  EXPECT_EQ(rms, 1.0f);
  EXPECT_EQ(r[0], 1.0f);
  for (int k = 1; k <= 10; ++k) EXPECT_EQ(r[k], 0.0f) << k;

  float k[10];
  float a[10];
  float alpha = 0;
  // The substitute autocorrelation of 1 followed by zeros keeps the recursion from dividing by a
  // zero energy. Nothing can be predicted from it, so the coefficients are 0 and the error stays
  // at 1.
  levinson_durbin(r, k, a, 10, &alpha);
  EXPECT_EQ(alpha, 1.0f);
  for (int j = 0; j < 10; ++j) EXPECT_EQ(a[j], 0.0f) << j;
}

TEST(Autocorrelate, NormalizesByTheEnergy) {
  const std::vector<float> x = {1, 2, 3, 4};
  float r[3];
  float rms;
  autocorrelate(4, x.data(), 2, r, &rms);
  // The energy is 1 + 4 + 9 + 16 = 30, which gives 20/30 at lag 1, 11/30 at lag 2 and an RMS of
  // sqrt(7.5).
  EXPECT_EQ(r[0], 1.0f);
  EXPECT_FLOAT_EQ(r[1], (1 * 2 + 2 * 3 + 3 * 4) / 30.0f);
  EXPECT_FLOAT_EQ(r[2], (1 * 3 + 2 * 4) / 30.0f);
  EXPECT_FLOAT_EQ(rms, std::sqrt(30.0f / 4));
}

TEST(LevinsonDurbin, RecoversAnAllPoleProcess) {
  // r[k] = 0.9^k is the autocorrelation of x[n] = 0.9 x[n - 1] + e[n]: A(z) = 1 - 0.9 z^-1.
  float r[4] = {1, 0.9f, 0.81f, 0.729f};
  float k[3];
  // Holds the coefficients without the leading 1, unlike the predictor that lpc returns.
  float a[3];
  float alpha;
  levinson_durbin(r, k, a, 3, &alpha);
  // One pole explains the whole process, so the first stage finds it and the others add nothing.
  // The error left is 1 - 0.9 * 0.9 = 0.19.
  EXPECT_NEAR(a[0], -0.9f, 1e-5);
  EXPECT_NEAR(a[1], 0.0f, 1e-5);
  EXPECT_NEAR(a[2], 0.0f, 1e-5);
  EXPECT_NEAR(alpha, 1 - 0.81f, 1e-5);
}

TEST_F(Primitives, LpcAcceptsOrdersUpToOneHundred) {
  // One sample longer than the window of 1000, for the pre-emphasis.
  const std::vector<float> x = sine(1001, 23.7, 5000, 0.1);
  // Order 100 fills indices 0 to 100. The 7 at index 101 must survive, which catches a write past
  // the end.
  std::vector<float> pred(102, 7.0f);
  std::vector<float> ac(102, 7.0f);
  float err = 7;
  EXPECT_EQ(primitives.lpc(100, 30, 1000, x.data(), pred.data(), ac.data(), &err, 0.4f, hanning),
            1);
  EXPECT_EQ(pred[0], 1.0f);
  EXPECT_EQ(ac[0], 1.0f);
  // The error is relative to a lag 0 of 1, so it lies between 0 and 1.
  EXPECT_GT(err, 0.0f);
  EXPECT_LT(err, 1.0f);
  EXPECT_EQ(pred[101], 7.0f);

  std::vector<float> untouched(102, 7.0f);
  float err101 = 7;
  // One order above the limit is refused before anything is written, so a single vector can stand
  // in for both outputs.
  EXPECT_EQ(primitives.lpc(101, 30, 1000, x.data(), untouched.data(), untouched.data(), &err101,
                           0.4f, hanning),
            0);
  EXPECT_EQ(untouched, std::vector<float>(102, 7.0f));
  EXPECT_EQ(err101, 7.0f);
  // An empty window and a null signal also return 0, and none of these refusals raises a dialog.
  EXPECT_EQ(primitives.lpc(10, 30, 0, x.data(), nullptr, nullptr, nullptr, 0, hanning), 0);
  EXPECT_EQ(primitives.lpc(10, 30, 100, nullptr, nullptr, nullptr, nullptr, 0, hanning), 0);
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(Primitives, StabilityCorrectionScalesTheAutocorrelation) {
  const std::vector<float> x = sine(401, 17.3, 5000);
  float corrected[19];
  float raw[19];
  float e;
  primitives.lpc(18, 30, 400, x.data(), nullptr, corrected, &e, 0.4f, hanning);
  primitives.lpc(18, 0, 400, x.data(), nullptr, raw, &e, 0.4f, hanning);
  EXPECT_EQ(corrected[0], 1.0f);
  // A setting of 30 dB is an amplitude ratio of 10^-1.5 = 0.0316, and 1 / 1.0316 = 0.969.
  // Shrinking the other lags while lag 0 stays 1 acts like a small white-noise floor, which keeps
  // the recursion stable.
  const float f = static_cast<float>(1 / (1 + std::pow(10.0, -1.5)));
  EXPECT_NEAR(f, 0.96934f, 1e-5);
  for (int i = 1; i <= 18; ++i) EXPECT_EQ(corrected[i], f * raw[i]) << i;
}

TEST_F(Primitives, ItakuraDistanceOfAFrameWithItselfIsOne) {
  const std::vector<float> x = sine(481, 31.3, 6000, 0.7);
  float a[19];
  float r[19];
  float e;
  ASSERT_EQ(primitives.lpc(18, 30, 480, x.data(), a, r, &e, 0.4f, hanning), 1);
  float b[18];
  float c;
  // The + 1 skips the leading 1 of the predictor here and lag 0 of the autocorrelation below, as
  // both functions take that first term for granted.
  coef_autocorrelation(a + 1, b, &c, 18);
  // A frame filtered with its own best predictor leaves exactly its own error, so the ratio is 1.
  // A foreign predictor leaves more than the minimum, which pushes the ratio up.
  EXPECT_NEAR(itakura_distance(18, b, c, r + 1, e), 1.0f, 1e-3);

  // Against a different spectrum the residual is larger.
  const std::vector<float> other = sine(481, 9.1, 6000);
  float r_other[19];
  float e_other;
  primitives.lpc(18, 30, 480, other.data(), nullptr, r_other, &e_other, 0.4f, hanning);
  EXPECT_GT(itakura_distance(18, b, c, r_other + 1, e_other), 2.0f);
}

// The polynomial has an implied leading 1, so c is the sum of squares 1 + 0.25 + 0.0625 = 1.3125.
// The other lags are doubled because positive and negative lags are folded together: b[0] = 2 *
// (0.5 - 0.125) = 0.75.
TEST(CoefAutocorrelation, IsThePolynomialsOwnAutocorrelation) {
  const float a[2] = {0.5f, -0.25f};
  float b[2];
  float c;
  coef_autocorrelation(a, b, &c, 2);
  EXPECT_FLOAT_EQ(c, 1 + 0.25f + 0.0625f);
  EXPECT_FLOAT_EQ(b[0], 2 * (0.5f + 0.5f * -0.25f));
  EXPECT_FLOAT_EQ(b[1], 2 * -0.25f);
}

}  // namespace
}  // namespace tavlenor::pitch
