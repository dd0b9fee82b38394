/*
 * Checks how steady the spectrum and level are from frame to frame, by comparing each frame's
 * window with one 20 ms earlier. Test signals go through the fixture's measure, which feeds them
 * to a StationarityMeter buffer by buffer and joins the per-frame results. The meter carries
 * earlier analyses from call to call, so buffers must arrive in order and the first must be
 * flagged as the start. Several tests run one signal with different buffer sizes and require
 * identical values.
 */
#include "pitch/stationarity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "pitch/records.h"
#include "support/fake_dialogs.h"

namespace tavlenor::pitch {
namespace {

// A vowel-like signal whose spectrum changes at `change` (samples): two formant-ish partials
// that move.
std::vector<float> vowels(int n, int change) {
  // The times assume 16 kHz. Rounding puts the samples on the integer scale of recordings, and a
  // change position beyond n gives a sound that stays the same throughout.
  std::vector<float> x(n);
  for (int i = 0; i < n; ++i) {
    const double t = i / 16000.0;
    const double f1 = i < change ? 700 : 300;
    const double f2 = i < change ? 1200 : 2300;
    x[i] = static_cast<float>(std::round(5000 * std::sin(2 * std::numbers::pi * 150 * t) +
                                         3000 * std::sin(2 * std::numbers::pi * f1 * t) +
                                         2000 * std::sin(2 * std::numbers::pi * f2 * t)));
  }
  return x;
}

class Stationarity : public ::testing::Test {
 protected:
  Stationarity() : k(derive_constants(PitchParams{}, 16000)) {}

  // Runs the measure over the signal in the driver's buffers; the values of all frames in order.
  struct Values {
    std::vector<float> steadiness, rms, ratio;
  };
  // The meter is created anew here, so two calls never share history and their results can be
  // compared.
  Values measure(const std::vector<float>& x, int buffer_size, int advance) {
    SignalPrimitives primitives(dialogs);
    StationarityMeter meter(primitives, dialogs, k.memory_depth);
    Values v;
    for (int start = 0;; start += advance) {
      const int R = std::min<int>(buffer_size, static_cast<int>(x.size()) - start);
      // Counts the steps that fit once the overlap is set aside: (3320 - 440) / 160 = 18. A tail
      // shorter than the overlap would make the count negative, hence the 0.
      const int B = R < k.overlap ? 0 : (R - k.overlap) / k.step;
      // The values are copied out before the next call on the meter.
      const StationarityTrack& t =
          meter.measure_stationarity(x.data() + start, 16000, R, B, k.step, start == 0);
      for (int j = 0; j < B; ++j) {
        v.steadiness.push_back(t.steadiness[j]);
        v.rms.push_back(t.frame_rms[j]);
        v.ratio.push_back(t.level_ratio[j]);
      }
      // Stops after a short buffer or a full one that ends exactly with the signal. For 20000
      // samples, six full buffers give 108 frames and the last 2720 samples give 14, the same 122
      // as one large buffer.
      if (R < buffer_size || start + R == static_cast<int>(x.size())) break;
    }
    return v;
  }

  testing::FakeDialogs dialogs;
  AnalysisConstants k;
};

TEST(StationarityGeometry, SixteenKilohertz) {
  const StationarityGeometry g = stationarity_geometry(16000);
  // The window is 30 ms and the gap 20 ms. Centring the pair gives the offset (320 - 480) / 2 =
  // -80, and together they cover 800 samples.
  EXPECT_EQ(g.window, 480);
  EXPECT_EQ(g.gap, 320);
  EXPECT_EQ(g.offset, -80);
  EXPECT_EQ(g.memory, 800);
  EXPECT_EQ(g.order, 18);
}

TEST_F(Stationarity, FirstFramesOfAnAnalysis) {
  // The change lies past the end, so the sound is constant. The first 18 frames fill exactly one
  // buffer.
  const std::vector<float> x = vowels(3320, 100000);
  const Values v = measure(x, k.buffer_size, k.advance);
  ASSERT_EQ(v.steadiness.size(), 18u);
  // Frame 0: its own window would start before the signal.
  EXPECT_EQ(v.steadiness[0], 0.002f);
  EXPECT_EQ(v.rms[0], 0.0f);
  EXPECT_EQ(v.ratio[0], 1.0f);
  // Frames 1 and 2 have no earlier window yet.
  for (int j : {1, 2}) {
    EXPECT_EQ(v.steadiness[j], 0.02f) << j;
    EXPECT_EQ(v.ratio[j], 1.0f) << j;
    EXPECT_GT(v.rms[j], 0.0f) << j;
  }

  // Frame 3 (window at 400) is compared with frame 1's window, 320 samples earlier.
  SignalPrimitives p(dialogs);
  float a[19], r_cur[19], r_old[19], e_cur, e_old;
  // The length is 479 because pre-emphasis reads one sample further, which keeps the analysis
  // inside the 480 samples that the energy uses.
  p.lpc(18, 30, 479, x.data() + 400, a, r_cur, &e_cur, 0.4f, hanning);
  p.lpc(18, 30, 479, x.data() + 80, nullptr, r_old, &e_old, 0.4f, hanning);
  float b[18], c;
  coef_autocorrelation(a + 1, b, &c, 18);
  // The predictor comes from the current window, while the autocorrelation and error come from the
  // older one. Swapping the roles would give a different distance.
  const float distance = itakura_distance(18, b, c, r_old + 1, e_old);
  // A distance of 1, meaning the same spectrum, maps to 0.2 / 0.2 = 1. A distance of 2 already
  // falls to 0.2 / 1.2 = 0.17.
  EXPECT_EQ(v.steadiness[3], 0.2f / (distance - 0.8f));
  const float rms3 = p.wind_energy(x.data() + 400, 480, hanning);
  const float rms1 = p.wind_energy(x.data() + 80, 480, hanning);
  EXPECT_EQ(v.rms[3], rms3);
  EXPECT_EQ(v.ratio[3], (rms3 + 0.001f) / rms1);
}

TEST_F(Stationarity, SteadySoundIsStationaryAndAChangeIsNot) {
  const std::vector<float> x = vowels(16000, 8000);
  const Values v = measure(x, k.buffer_size, k.advance);
  // Frames whose two windows lie before the change; then one whose windows straddle it.
  for (int j = 10; j < 40; ++j) EXPECT_NEAR(v.steadiness[j], 1.0f, 0.15f) << j;
  float lowest = 1;
  // The change is at sample 8000. Frame 48 is the first whose window, 7600 to 8080, crosses it,
  // and frame 52 the last whose earlier window, 7920 to 8400, does. The minimum is taken because
  // the test does not fix which of them reacts most.
  for (int j = 48; j < 53; ++j) lowest = std::min(lowest, v.steadiness[j]);
  EXPECT_LT(lowest, 0.5f);
  for (int j = 60; j < 90; ++j) EXPECT_NEAR(v.steadiness[j], 1.0f, 0.15f) << j;
}

TEST_F(Stationarity, LevelRatioAfterSilence) {
  std::vector<float> x(16000, 0.0f);
  const Values silent = measure(x, k.buffer_size, k.advance);
  for (size_t j = 0; j < silent.ratio.size(); ++j) {
    // Silence against silence counts as an unchanged level, where a plain quotient would divide by
    // zero.
    EXPECT_EQ(silent.ratio[j], 1.0f) << j;
    EXPECT_EQ(silent.rms[j], 0.0f) << j;
  }
  // Sound from sample 4000 on: the first frames whose window reaches it, with a silent window
  // 20 ms earlier, get the ratio 2.
  const std::vector<float> sound = vowels(16000, 100000);
  std::copy(sound.begin() + 4000, sound.end(), x.begin() + 4000);
  const Values onset = measure(x, k.buffer_size, k.advance);
  int doubled = 0;
  for (size_t j = 0; j < onset.ratio.size(); ++j) {
    // Start of this frame's window. The earlier one ends at cur + 160, so it is still silent up to
    // frame 24, while the current one reaches sample 4000 from frame 23 on. Frames 23 and 24 are
    // therefore the two expected below.
    const int cur = static_cast<int>(j) * 160 - 80;
    const bool earlier_silent = cur - 320 + 480 <= 4000;
    if (earlier_silent && onset.rms[j] > 0) {
      EXPECT_EQ(onset.ratio[j], 2.0f) << j;
      ++doubled;
    }
  }
  EXPECT_GE(doubled, 2);
}

TEST_F(Stationarity, BuffersJoinWithoutSeams) {
  const std::vector<float> x = vowels(20000, 9000);
  const Values buffered = measure(x, k.buffer_size, k.advance);
  // One buffer as long as the signal serves as the reference.
  const Values whole = measure(x, static_cast<int>(x.size()), static_cast<int>(x.size()));
  ASSERT_EQ(buffered.steadiness.size(), whole.steadiness.size());
  for (size_t j = 0; j < whole.steadiness.size(); ++j) {
    // Equality is exact. The first frame of a later buffer relies on windows that begin 80 and 400
    // samples before that buffer, so anything lost between calls would change its values.
    EXPECT_EQ(buffered.steadiness[j], whole.steadiness[j]) << j;
    EXPECT_EQ(buffered.rms[j], whole.rms[j]) << j;
    EXPECT_EQ(buffered.ratio[j], whole.ratio[j]) << j;
  }
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(Stationarity, BuffersShorterThanTheMemoryStillJoin) {
  // Buffers that advance by one frame only (as a very low F0 floor makes them).
  const std::vector<float> x = vowels(6000, 3000);
  const Values whole = measure(x, static_cast<int>(x.size()), static_cast<int>(x.size()));
  // Each buffer has 600 samples and yields one frame, so a window pair of 800 samples spans
  // several calls.
  const Values stepped = measure(x, k.step + k.overlap, k.step);
  ASSERT_EQ(stepped.steadiness.size(), whole.steadiness.size());
  for (size_t j = 0; j < whole.steadiness.size(); ++j) {
    EXPECT_EQ(stepped.steadiness[j], whole.steadiness[j]) << j;
    EXPECT_EQ(stepped.ratio[j], whole.ratio[j]) << j;
  }
}

TEST_F(Stationarity, OrderAboveOneHundredIsReportedOncePerAnalysis) {
  // The order grows with the rate: 18 at 16 kHz and 194 here, both 2 plus the rate in kHz.
  const int rate = 192000;
  const PitchParams params;
  const AnalysisConstants c = derive_constants(params, rate);
  SignalPrimitives primitives(dialogs);
  StationarityMeter meter(primitives, dialogs, c.memory_depth);
  const std::vector<float> x = vowels(c.buffer_size, 100000);
  // Just the first call is flagged as a start, so the following two belong to the same analysis
  // and must not repeat the message.
  for (int b = 0; b < 3; ++b) {
    meter.measure_stationarity(x.data(), rate, c.buffer_size, c.frames_per_buffer, c.step, b == 0);
  }
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text,
            "Optimim order (194) exceeds that allowable (100); reduce Fs");
  EXPECT_EQ(dialogs.messages[0].caption, "");
}

TEST(LpcMemory, HoldsTheLastAnalysesOldestFirst) {
  testing::FakeDialogs dialogs;
  SignalPrimitives primitives(dialogs);
  StationarityMeter meter(primitives, dialogs, 2);
  float r[3] = {1, 0.5f, 0.25f};
  float out[3];
  float e, rms;
  // Reading before anything has been stored succeeds as long as the depth is not zero.
  EXPECT_EQ(meter.oldest_analysis(out, 2, &e, &rms), 1);
  EXPECT_EQ(e, 0.0f);  // empty snapshots start with error and RMS 0
  EXPECT_EQ(rms, 0.0f);
  EXPECT_EQ(meter.remember_analysis(r, 2, 0.1f, 10), 1);
  // Changing the caller's array after storing it shows that the memory holds a copy: the oldest
  // entry still reads 0.5 below.
  r[1] = 0.6f;
  EXPECT_EQ(meter.remember_analysis(r, 2, 0.2f, 20), 1);
  meter.oldest_analysis(out, 2, &e, &rms);
  EXPECT_EQ(out[1], 0.5f);
  EXPECT_EQ(e, 0.1f);
  EXPECT_EQ(rms, 10.0f);
  // A third entry in a memory of two pushes out the first, so the second becomes the oldest.
  meter.remember_analysis(r, 2, 0.3f, 30);
  meter.oldest_analysis(out, 2, &e, &rms);
  EXPECT_EQ(out[1], 0.6f);
  EXPECT_EQ(e, 0.2f);

  // With no depth there is nowhere to store, and both calls report 0.
  StationarityMeter none(primitives, dialogs, 0);
  EXPECT_EQ(none.remember_analysis(r, 2, 0.1f, 1), 0);
  EXPECT_EQ(none.oldest_analysis(out, 2, &e, &rms), 0);
}

}  // namespace
}  // namespace tavlenor::pitch
