/*
 * Pins the default pitch parameters, the sample counts derived from them and the limits on what
 * callers may set. The tests pass a PitchParams and a sample rate to derive_constants or
 * check_params and compare the result with literal numbers, so a change in rounding or in a
 * default shows up here. They share no state, and the last test checks that a newly built
 * PitchTracker carries the same defaults and an empty output.
 */
#include "pitch/records.h"

#include <gtest/gtest.h>

#include <limits>

#include "pitch/tracker.h"

namespace tavlenor::pitch {
namespace {

TEST(PitchParams, DefaultsAreTheFloatConstants) {
  const PitchParams p;
  EXPECT_EQ(p.peak_threshold, 0.3f);
  EXPECT_EQ(p.lag_penalty, 0.3f);
  EXPECT_EQ(p.jump_penalty, 0.02f);
  EXPECT_EQ(p.voicing_cost, 0.005f);
  EXPECT_EQ(p.voicing_level_weight, 0.5f);
  EXPECT_EQ(p.voicing_spectrum_weight, 0.5f);
  EXPECT_EQ(p.unvoiced_bias, 0.0f);
  EXPECT_EQ(p.octave_cost, 0.35f);
  EXPECT_EQ(p.f0_floor, 100.0f);
  EXPECT_EQ(p.f0_ceiling, 800.0f);
  // The period is a float, and widening it shows that it lies slightly below 0.01. That matters
  // for rounding: at 22050 Hz the step is 220.499995 samples and becomes 220, where an exact 0.01
  // would give 220.5.
  EXPECT_EQ(double{p.frame_period}, 0.009999999776482582);
  EXPECT_EQ(p.corr_window, 0.01f);
  EXPECT_EQ(p.max_candidates, 20);
}

TEST(AnalysisConstants, SixteenKilohertzColumn) {
  const AnalysisConstants c = derive_constants(PitchParams{}, 16000);
  EXPECT_EQ(c.step, 160);
  EXPECT_EQ(c.corr_len, 160);
  EXPECT_FLOAT_EQ(c.frame_seconds, 0.01f);
  // The lag range runs from the rate over the ceiling, 16000 / 800 = 20, to the rate over the
  // floor, 16000 / 100 = 160. Both ends count, which gives 141 lags.
  EXPECT_EQ(c.min_lag, 20);
  EXPECT_EQ(c.max_lag, 160);
  EXPECT_EQ(c.lag_count, 141);
  // A frame reads its correlation window plus the longest lag plus one sample: 160 + 160 + 1 =
  // 321.
  EXPECT_EQ(c.frame_span, 321);
  EXPECT_EQ(c.peak_capacity, 72);
  EXPECT_FLOAT_EQ(c.log_two, 0.6931472f);
  EXPECT_EQ(c.backtrack_min, 50);
  EXPECT_EQ(c.backtrack_max, 100);
  // The lag penalty is spread over the longest lag, 0.3 / 160 = 0.001875, and the jump penalty is
  // divided by the frame period, 0.02 / 0.01 = 2.
  EXPECT_FLOAT_EQ(c.lag_slope, 0.001875f);
  EXPECT_FLOAT_EQ(c.jump_weight, 2.0f);
  EXPECT_EQ(c.frames_per_buffer, 18);
  EXPECT_EQ(c.filter_margin, 40);
  EXPECT_EQ(c.stationarity_extent, 400);
  EXPECT_EQ(c.overlap, 440);
  // A buffer is its advance plus the overlap: 18 frames of 160 samples make 2880, and 2880 + 440 =
  // 3320.
  EXPECT_EQ(c.buffer_size, 3320);
  EXPECT_EQ(c.advance, 2880);
  EXPECT_EQ(c.ring_size, 150);
  EXPECT_EQ(c.memory_depth, 2);
}

TEST(AnalysisConstants, OtherRates) {
  struct Case {
    double rate;
    int step, min_lag, max_lag, overlap, buffer_size;
  };
  // These rates give fractions that expose the rounding. At 22050 Hz the lags 27.56 and 220.5
  // become 28 and 221, while the step becomes 220.
  for (const Case& c : {Case{8000, 80, 10, 80, 220, 1660}, Case{11025, 110, 14, 110, 303, 2393},
                        Case{22050, 220, 28, 221, 606, 4786}, Case{44100, 441, 55, 441, 1213, 9151},
                        Case{48000, 480, 60, 480, 1320, 9960}}) {
    const AnalysisConstants k = derive_constants(PitchParams{}, c.rate);
    EXPECT_EQ(k.step, c.step) << c.rate;
    EXPECT_EQ(k.min_lag, c.min_lag) << c.rate;
    EXPECT_EQ(k.max_lag, c.max_lag) << c.rate;
    EXPECT_EQ(k.overlap, c.overlap) << c.rate;
    EXPECT_EQ(k.buffer_size, c.buffer_size) << c.rate;
    // Consecutive buffers must share exactly the overlap, or frames at a join would be lost or
    // repeated.
    EXPECT_EQ(k.buffer_size - k.advance, k.overlap) << c.rate;
  }
}

TEST(AnalysisConstants, BuffersHoldAtLeastOneFrame) {
  // A floor of 3 Hz makes one frame's correlation (5494 samples) longer than 0.2 s of signal.
  PitchParams p;
  p.f0_floor = 3;
  const AnalysisConstants k = derive_constants(p, 16000);
  // 16000 / 3 rounds to a longest lag of 5333, so the span is 160 + 5333 + 1 = 5494. The frame
  // count must still be 1, since an advance of zero would never move through the signal.
  EXPECT_EQ(k.frame_span, 5494);
  EXPECT_EQ(k.frames_per_buffer, 1);
  EXPECT_EQ(k.advance, 160);
  EXPECT_EQ(k.buffer_size, 160 + k.overlap);
}

TEST(CheckParams, RefusesEachBadValue) {
  // The defaults have to pass first, because the cases below start from them and are meant to fail
  // through their own change.
  EXPECT_TRUE(check_params(PitchParams{}, 16000));
  struct Case {
    const char* what;
    // Lambdas without captures convert to this plain function pointer.
    void (*change)(PitchParams&);
    double rate;
  };
  // The boundary cases fix which limits are exclusive: a floor equal to the ceiling and a ceiling
  // of exactly half the rate are both refused. The NaN case guards against checks that reject by
  // comparison, since any ordered comparison with NaN is false and would let it through.
  const Case cases[] = {
      {"floor above ceiling", [](PitchParams& p) { p.f0_floor = 300, p.f0_ceiling = 200; }, 16000},
      {"floor equal to ceiling", [](PitchParams& p) { p.f0_floor = p.f0_ceiling = 200; }, 16000},
      {"ceiling at half the rate", [](PitchParams& p) { p.f0_ceiling = 8000; }, 16000},
      {"floor below rate / 10000", [](PitchParams& p) { p.f0_floor = 1.5f; }, 16000},
      {"zero floor", [](PitchParams& p) { p.f0_floor = 0; }, 16000},
      {"threshold too small", [](PitchParams& p) { p.peak_threshold = 0.005f; }, 16000},
      {"threshold too large", [](PitchParams& p) { p.peak_threshold = 0.995f; }, 16000},
      {"correlation window too long", [](PitchParams& p) { p.corr_window = 0.2f; }, 16000},
      {"correlation window too short", [](PitchParams& p) { p.corr_window = 0.00005f; }, 16000},
      {"too many candidates", [](PitchParams& p) { p.max_candidates = 101; }, 16000},
      {"too few candidates", [](PitchParams& p) { p.max_candidates = 2; }, 16000},
      {"frame period too long", [](PitchParams& p) { p.frame_period = 0.2f; }, 16000},
      {"frame period below a sample", [](PitchParams& p) { p.frame_period = 0.00005f; }, 16000},
      {"floor not a number",
       [](PitchParams& p) { p.f0_floor = std::numeric_limits<float>::quiet_NaN(); }, 16000},
      {"infinite ceiling",
       [](PitchParams& p) { p.f0_ceiling = std::numeric_limits<float>::infinity(); }, 16000},
  };
  for (const Case& c : cases) {
    PitchParams p;
    c.change(p);
    EXPECT_FALSE(check_params(p, c.rate)) << c.what;
  }
  PitchParams edge;
  edge.f0_floor = 1.6f;  // at 16 kHz the smallest floor allowed is 1.6 Hz
  EXPECT_TRUE(check_params(edge, 16000));
}

TEST(PitchTracker, StartsWithDefaultsAndAnEmptyOutput) {
  PitchTracker tracker;
  EXPECT_EQ(tracker.params.f0_floor, 100.0f);
  EXPECT_EQ(tracker.output.frame_count, 0);
  EXPECT_TRUE(tracker.output.f0.empty());
  EXPECT_TRUE(tracker.check_params(44100));
}

}  // namespace
}  // namespace tavlenor::pitch
