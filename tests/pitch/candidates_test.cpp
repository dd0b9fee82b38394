#include "pitch/candidates.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "pitch/decimation.h"
#include "support/fake_dialogs.h"
#include "synthetic_signals.h"

namespace tavlenor::pitch {
namespace {

// A sine plus its second harmonic at 0.4 repeats exactly at the given period, which may be
// fractional. Samples are rounded to whole numbers and stay below 1.4 * 8000 = 11200 in size with
// the default amplitude.
std::vector<float> periodic(int n, double period, double amplitude = 8000) {
  std::vector<float> x(n);
  for (int i = 0; i < n; ++i) {
    const double phase = 2 * std::numbers::pi * i / period;
    x[i] =
        static_cast<float>(std::round(amplitude * (std::sin(phase) + 0.4 * std::sin(2 * phase))));
  }
  return x;
}

// Builds a correlation result by hand: values[j] belongs to lag lowest_lag + j, and best is the
// reference for the clip level. It is passed separately and not derived from the values, so the
// caller has to keep the two consistent.
FrameCorrelation record(std::vector<float> values, int lowest_lag, float best) {
  FrameCorrelation rec;
  rec.correlation = std::move(values);
  rec.lowest_lag = static_cast<int16_t>(lowest_lag);
  rec.best_value = best;
  return rec;
}

class Correlation : public ::testing::Test {
 protected:
  testing::FakeDialogs dialogs;
  // Holds on to the dialogs declared above it, so the order of these two members matters.
  Correlator correlator{dialogs};
};

TEST_F(Correlation, SilentReferenceGivesNoCorrelation) {
  // Exactly the samples the routines may read.
  const std::vector<float> zeros(160 + 20 + 141, 0.0f);
  // The start values 5 and -5 differ from the expected zeros, so an output that the routine leaves
  // untouched is noticed.
  std::vector<float> correl(141, 5.0f);
  int best_lag = -5;
  float best = -5;
  correlator.crossf(zeros.data(), 160, 20, 141, &best_lag, &best, correl.data());
  EXPECT_EQ(best_lag, 0);
  EXPECT_EQ(best, 0.0f);
  EXPECT_EQ(correl, std::vector<float>(141, 0.0f));

  const int32_t locations[] = {50, 100};
  std::fill(correl.begin(), correl.end(), 5.0f);
  // The windows around 50 and 100 cover only 14 lags, but all 141 entries have to be cleared.
  correlator.crossfi(zeros.data(), 160, 20, 141, 7, &best_lag, &best, correl.data(), locations, 2);
  EXPECT_EQ(best_lag, 0);
  EXPECT_EQ(best, 0.0f);
  EXPECT_EQ(correl, std::vector<float>(141, 0.0f));
}

TEST_F(Correlation, PeriodicFramePeaksAtItsPeriod) {
  const int P = 73;
  const std::vector<float> x = periodic(160 + 20 + 141, P);
  std::vector<float> correl(141);
  int best_lag;
  float best;
  correlator.crossf(x.data(), 160, 20, 141, &best_lag, &best, correl.data());
  EXPECT_EQ(best_lag, P);
  EXPECT_GT(best, 0.99f);

  // The location is one lag off on purpose: the window of seven reaches three lags to each side,
  // 71 to 77, and must still settle on 73.
  const int32_t locations[] = {P + 1};
  correlator.crossfi(x.data(), 160, 20, 141, 7, &best_lag, &best, correl.data(), locations, 1);
  EXPECT_EQ(best_lag, P);
  EXPECT_GT(best, 0.99f);
  EXPECT_LT(best, 1.0f);  // the damping term keeps it below 1
  // Only the seven lags around the location are computed.
  for (int lag = 20; lag <= 160; ++lag) {
    const bool in_window = lag >= P + 1 - 3 && lag <= P + 1 + 3;
    // The array still holds the results of crossf over every lag, so the zeros outside the window
    // show that crossfi clears what it does not compute.
    EXPECT_EQ(correl[lag - 20] != 0.0f, in_window) << lag;
  }
}

TEST_F(Correlation, FineWindowsStopAtTheTopLag) {
  // A location two lags above the top (as coarse peaks give when d <= 2): the window is clipped.
  const int first = 10;
  const int lags = 41;  // 10..50
  const std::vector<float> x = periodic(40 + first + lags, 49);
  std::vector<float> correl(lags, 0.0f);
  // The window around 52 would be 49 to 55, and clipping at the top lag 50 leaves two lags, among
  // them the true period 49.
  const int32_t locations[] = {52};
  int best_lag;
  float best;
  correlator.crossfi(x.data(), 40, first, lags, 7, &best_lag, &best, correl.data(), locations, 1);
  EXPECT_EQ(best_lag, 49);
  for (int lag = 49; lag <= 50; ++lag) EXPECT_NE(correl[lag - first], 0.0f) << lag;
  EXPECT_EQ(correl[48 - first], 0.0f);
}

TEST(PickPeaks, ThresholdIsStrictAndPlateausGiveTwoPeaks) {
  // Peaks at indices 2 (exactly at the clip level 0.3 x 1.0), 5, the plateau 8-9 and 11.
  const FrameCorrelation rec = record(
      {0, 0.1f, 0.3f, 0.1f, 0.2f, 1.0f, 0.2f, 0.4f, 0.6f, 0.6f, 0.1f, 0.95f, 0.9f}, 20, 1.0f);
  float values[10];
  int32_t lags[10];
  // The lag of a peak is 20 plus its index. Index 2 equals the clip level and is left out, because
  // a peak must exceed it. On the plateau each value only has to be no smaller than its
  // neighbours, so both 8 and 9 count. Index 11 is larger than both its neighbours but is the last
  // but one, where the scan has already stopped.
  const int count = pick_peaks(rec, values, lags, 13, 10, 0.3f);
  ASSERT_EQ(count, 3) << "the value before the last is never a peak";
  EXPECT_EQ(lags[0], 25);
  EXPECT_EQ(lags[1], 28);
  EXPECT_EQ(lags[2], 29);
  EXPECT_EQ(values[1], 0.6f);
  EXPECT_EQ(values[2], 0.6f);
}

TEST(PickPeaks, NeverStoresBeyondItsCapacity) {
  // A flat correlation makes every inner value a peak.
  const FrameCorrelation rec = record(std::vector<float>(50, 0.8f), 10, 0.8f);
  std::vector<float> values(6, -1.0f);
  std::vector<int32_t> lags(6, -1);
  // The arrays have a sixth element as a guard behind the capacity of 5. When the capacity runs
  // out, the peaks kept are the first in lag order, 11 to 15, not the largest.
  EXPECT_EQ(pick_peaks(rec, values.data(), lags.data(), 50, 5, 0.3f), 5);
  EXPECT_EQ(values[5], -1.0f);
  EXPECT_EQ(lags[5], -1);
  EXPECT_EQ(lags[0], 11);
  EXPECT_EQ(lags[4], 15);
}

TEST(InterpolatePeak, FindsTheVertexOfTheParabola) {
  // y = 1 - (x - 0.25)^2 through -1, 0, 1.
  const PeakVertex v = interpolate_peak(1 - 1.5625f, 1 - 0.0625f, 1 - 0.5625f);
  EXPECT_NEAR(v.offset, 0.25f, 1e-6);
  EXPECT_NEAR(v.value, 1.0f, 1e-6);
  // Equal heights have no curvature to divide by, so the middle point itself is expected back.
  const PeakVertex flat = interpolate_peak(0.5f, 0.5f, 0.5f);
  EXPECT_EQ(flat.offset, 0.0f);
  EXPECT_EQ(flat.value, 0.5f);
}

TEST(FullRateLag, TruncatesTowardZeroAfterAddingAHalf) {
  // The sum is 10 * 8 + trunc(0.5 + 8 * -0.3). Rounding down instead of toward zero would give 78.
  EXPECT_EQ(full_rate_lag(10, 8, -0.3f), 79);  // trunc(-1.9) = -1
  EXPECT_EQ(full_rate_lag(10, 8, 0.3f), 82);   // trunc(2.9) = 2
  EXPECT_EQ(full_rate_lag(10, 8, 0.0f), 80);
}

TEST(RankAndCut, KeepsTheLargestInDescendingOrder) {
  std::vector<float> values;
  std::vector<int32_t> lags;
  for (int i = 0; i < 25; ++i) {
    // Since 7 and 25 share no factor, this gives each of 0/25 to 24/25 once, in mixed order.
    values.push_back(static_cast<float>((i * 7) % 25) / 25);
    lags.push_back(100 + i);
  }
  values[3] = values[4] = 0.99f;  // equal values keep their order
  const int kept = rank_and_cut(values.data(), lags.data(), 25, 19);
  EXPECT_EQ(kept, 19);
  EXPECT_EQ(lags[0], 103);
  EXPECT_EQ(lags[1], 104);
  for (int i = 1; i < 19; ++i) EXPECT_GE(values[i - 1], values[i]) << i;
  // Entries 3 and 4 held 21/25 and 3/25 before they were overwritten. The others in descending
  // order are 24, 23, 22 and then 20 downwards, so the 17th is 7.
  EXPECT_EQ(values[18], 7.0f / 25);  // the 17th largest of the others
}

// A sung melody of 1.2 s at one rate, decimated as the tracker does, with its search geometry.
// Silence, breath noise and voiced notes all occur in it.
struct MelodyFrames {
  explicit MelodyFrames(int rate)
      : k(derive_constants(params, rate)),
        g{k.step, k.corr_len, decimation_factor(rate), k.min_lag, k.lag_count, k.peak_capacity},
        x(testing::melody(rate, 1.2)),
        frames((static_cast<int>(x.size()) - k.overlap) / k.step),
        decimated(x.data()) {
    if (g.decimation > 1) {
      int count = ((frames - 1) * k.step + k.frame_span) / g.decimation;
      decimated = decimator.downsample(x.data(), static_cast<int>(x.size()), k.step * frames, rate,
                                       &count, g.decimation, true, false);
    }
  }

  // Frame i searched alone through the plain routines: its correlation in `rec` (which it
  // sizes), its candidates in values and lags.
  FrameCandidateResult alone(Correlator& plain, int i, FrameCorrelation& rec,
                             std::vector<float>& values, std::vector<int32_t>& lags) const {
    rec.correlation.assign(k.lag_count, 0.0f);
    values.assign(k.peak_capacity, 0.0f);
    lags.assign(k.peak_capacity, 0);
    return find_candidates(plain, x.data(), decimated, i, g, rec, values.data(), lags.data(),
                           params);
  }

  // Bit for bit the same search result: candidates, best values and correlations.
  void expect_same(const FrameCandidateResult& want, const FrameCorrelation& want_rec,
                   const float* want_values, const int32_t* want_lags,
                   const FrameCandidateResult& got, const FrameCorrelation& got_rec,
                   const float* got_values, const int32_t* got_lags) const {
    ASSERT_EQ(got.count, want.count);
    EXPECT_EQ(std::bit_cast<uint32_t>(got.best_value), std::bit_cast<uint32_t>(want.best_value));
    EXPECT_EQ(std::bit_cast<uint32_t>(got_rec.best_value),
              std::bit_cast<uint32_t>(want_rec.best_value));
    EXPECT_EQ(got_rec.lowest_lag, want_rec.lowest_lag);
    for (int c = 0; c < want.count; ++c) {
      EXPECT_EQ(got_lags[c], want_lags[c]);
      EXPECT_EQ(std::bit_cast<uint32_t>(got_values[c]), std::bit_cast<uint32_t>(want_values[c]));
    }
    for (int lag = 0; lag < k.lag_count; ++lag) {
      ASSERT_EQ(std::bit_cast<uint32_t>(got_rec.correlation[lag]),
                std::bit_cast<uint32_t>(want_rec.correlation[lag]))
          << "lag " << lag;
    }
  }

  const PitchParams params;
  const AnalysisConstants k;
  const CandidateGeometry g;
  const std::vector<float> x;
  const int frames;
  testing::FakeDialogs dialogs;
  Decimator decimator{dialogs};
  const float* decimated;
};

TEST(PreparedReferences, GiveWhatEachFrameComputesItself) {
  // The reference windows prepared for a whole buffer, and the peak search over the filled lags
  // only, against the frame-by-frame search: the same candidates and correlations, bit for bit.
  for (const int rate : {8000, 16000, 44100}) {
    const MelodyFrames m(rate);
    testing::FakeDialogs dialogs;
    Correlator plain(dialogs);
    Correlator prepared(dialogs);
    prepared.prepare_references(m.x.data(), m.k.step, m.k.corr_len, m.frames);
    int voiced = 0;
    for (int i = 0; i < m.frames; ++i) {
      SCOPED_TRACE(::testing::Message() << rate << " Hz, frame " << i);
      FrameCorrelation a;
      std::vector<float> va;
      std::vector<int32_t> la;
      const FrameCandidateResult fa = m.alone(plain, i, a, va, la);
      FrameCorrelation b;
      b.correlation.assign(m.k.lag_count, 0.0f);
      std::vector<float> vb(m.k.peak_capacity);
      std::vector<int32_t> lb(m.k.peak_capacity);
      const FrameCandidateResult fb =
          find_candidates(prepared, m.x.data(), m.decimated, i, m.g, b, vb.data(), lb.data(),
                          m.params, prepared.references() + i);
      m.expect_same(fa, a, va.data(), la.data(), fb, b, vb.data(), lb.data());
      voiced += fa.count > 0;
    }
    EXPECT_GT(voiced, m.frames / 2) << rate;
  }
}

TEST(SearchOfFrames, GivesWhatEachFrameFindsAlone) {
  // All frames of a stretch searched at once (frames and windows of lags side by side in the
  // vector lanes) against the frame-by-frame search through the plain routines: the same
  // candidates, best values and correlations, bit for bit. Stretches of several lengths, so that
  // the lanes are full, partly empty, or hold a single frame.
  for (const int rate : {8000, 16000, 22050, 44100, 48000}) {
    const MelodyFrames m(rate);
    testing::FakeDialogs dialogs;
    Correlator plain(dialogs);
    Correlator together(dialogs);
    const int stride = m.params.max_candidates;
    int voiced = 0;
    int first = 0;
    for (const int frames : {1, 7, 18, 25, 49}) {
      const int n = std::min(frames, m.frames - first);
      if (n <= 0) break;
      std::vector<FrameCorrelation> records(n);
      std::vector<FrameCorrelation*> pointers;
      for (FrameCorrelation& r : records) {
        r.correlation.assign(m.k.lag_count, 0.5f);
        pointers.push_back(&r);
      }
      std::vector<FrameCandidateResult> results(n);
      std::vector<float> values(static_cast<size_t>(n) * stride);
      std::vector<int32_t> lags(static_cast<size_t>(n) * stride);
      together.search_frames(m.x.data(), m.decimated, first, n, m.g, m.params, pointers.data(),
                             results.data(), values.data(), lags.data(), stride);
      for (int f = 0; f < n; ++f) {
        SCOPED_TRACE(::testing::Message() << rate << " Hz, frame " << first + f);
        FrameCorrelation alone;
        std::vector<float> va;
        std::vector<int32_t> la;
        const FrameCandidateResult fa = m.alone(plain, first + f, alone, va, la);
        m.expect_same(fa, alone, va.data(), la.data(), results[f], records[f],
                      values.data() + f * stride, lags.data() + f * stride);
        voiced += fa.count > 0;
      }
      first += n;
    }
    EXPECT_GT(voiced, first / 2) << rate;
  }
}

TEST(PickPeaks, OverTheFilledRangesFindsWhatTheFullScanFinds) {
  // Values only inside the ranges; ranges touching both ends of the scan.
  std::vector<float> correl(40, 0.0f);
  // Both ends of each pair are included. The values inside go from 0.2 to 0.8, and the gaps are 0,
  // below the clip level 0.3 * 0.8 = 0.24, so no peak can lie there.
  const std::vector<std::pair<int, int>> ranges = {{0, 4}, {10, 16}, {34, 39}};
  for (const auto& [lo, hi] : ranges) {
    for (int j = lo; j <= hi; ++j) correl[j] = 0.2f + 0.1f * static_cast<float>((j * 5) % 7);
  }
  const FrameCorrelation rec = record(correl, 30, 0.8f);
  // Capacity 2 makes both searches stop early and shows that they fill up in the same order; 20 is
  // room enough for all the peaks.
  for (const int capacity : {2, 20}) {
    float va[20], vb[20];
    int32_t la[20], lb[20];
    const int a = pick_peaks(rec, va, la, 40, capacity, 0.3f);
    const int b = pick_peaks_in(rec, vb, lb, 40, capacity, 0.3f, ranges);
    ASSERT_EQ(a, b) << capacity;
    ASSERT_GT(a, 1);
    for (int c = 0; c < a; ++c) {
      EXPECT_EQ(la[c], lb[c]);
      EXPECT_EQ(va[c], vb[c]);
    }
  }
}

struct Frame {
  std::vector<float> full;
  std::vector<float> decimated;
};

// A test calls prepare() and then search(), and may change the frame in between. Changes to params
// belong before prepare(), since the constants, the geometry and the sizes of all arrays are
// derived from them.
class FindCandidates : public ::testing::Test {
 protected:
  // One frame at `rate` with the defaults, its arrays exactly as long as the search may read.
  void prepare(int rate, double period) {
    k = derive_constants(params, rate);
    g = {k.step, k.corr_len, decimation_factor(rate), k.min_lag, k.lag_count, k.peak_capacity};
    const int R = k.step + k.overlap;
    frame.full = periodic(R, period);
    if (g.decimation > 1) {
      int count = k.frame_span / g.decimation;
      const float* y = decimator.downsample(frame.full.data(), R, k.step, rate, &count,
                                            g.decimation, true, false);
      // Adds up what the coarse pass can touch: the correlation window at the low rate, the first
      // lag, which is at least 1, and the number of coarse lags, with one extra each for the
      // window and the lags. Copying just this many samples into an own vector puts the end of the
      // allocation where the reading must stop.
      const int coarse_read = k.corr_len / g.decimation + 1 +
                              std::max(k.min_lag / g.decimation, 1) + k.lag_count / g.decimation +
                              1;
      frame.decimated.assign(y, y + coarse_read);
    }
    // Resets the results as well, so that one test can prepare several frames in turn.
    rec.correlation.assign(k.lag_count, 0.0f);
    values.assign(k.peak_capacity, 0.0f);
    lags.assign(k.peak_capacity, 0);
  }
  FrameCandidateResult search() {
    const float* decimated = g.decimation > 1 ? frame.decimated.data() : frame.full.data();
    return find_candidates(correlator, frame.full.data(), decimated, 0, g, rec, values.data(),
                           lags.data(), params);
  }

  testing::FakeDialogs dialogs;
  Correlator correlator{dialogs};
  Decimator decimator{dialogs};
  PitchParams params;
  AnalysisConstants k;
  CandidateGeometry g;
  Frame frame;
  FrameCorrelation rec;
  std::vector<float> values;
  std::vector<int32_t> lags;
};

TEST_F(FindCandidates, CleanPeriodicFrameHasACandidateAtItsPeriod) {
  prepare(16000, 80);
  const FrameCandidateResult found = search();
  ASSERT_GT(found.count, 0);
  bool at_period = false;
  for (int j = 0; j < found.count; ++j) {
    if (lags[j] == 80) {
      at_period = true;
      EXPECT_NEAR(values[j], 1.0f, 1e-4);
    }
  }
  EXPECT_TRUE(at_period);
  EXPECT_EQ(rec.lowest_lag, k.min_lag);
  EXPECT_EQ(found.best_value, rec.best_value);

  // In a weak frame the damping term shows.
  for (float& v : frame.full) v = std::round(v / 2000);
  for (float& v : frame.decimated) v = v / 2000;
  const FrameCandidateResult weak = search();
  ASSERT_GT(weak.count, 0);
  EXPECT_LT(weak.best_value, found.best_value - 0.001f);
  EXPECT_GT(weak.best_value, 0.99f);
}

TEST_F(FindCandidates, FrameOfZerosHasNoCandidates) {
  prepare(16000, 80);
  std::fill(frame.full.begin(), frame.full.end(), 0.0f);
  // The decimated copy stays non-zero on purpose: the empty result then has to come from the
  // full-rate samples.
  std::fill(frame.decimated.begin(), frame.decimated.end(), 0.5f);
  const FrameCandidateResult found = search();
  EXPECT_EQ(found.count, 0);
  EXPECT_EQ(found.best_value, 0.0f);
}

TEST_F(FindCandidates, StaysWithinItsArraysAtLowRates) {
  // d = 2 and d = 1: periods at the top of the range that the coarse pass can still find put the
  // seven-lag fine windows against the end of the lag range. Every array here is exactly as long
  // as the search may read, so a window running past the end shows under the sanitizers.
  struct Case {
    int rate;
    float ceiling;
    double below_top;  // the period, in lags below the top lag
  };
  for (const Case& c : {Case{5000, 1000, 3.4}, Case{5000, 1000, 6}, Case{3000, 1400, 2},
                        Case{3000, 1400, 2.4}, Case{3000, 1400, 10}}) {
    params.f0_floor = 100;
    params.f0_ceiling = c.ceiling;
    // The period depends on the top lag, which depends on the floor and ceiling just set, so the
    // constants are derived here once before prepare() derives them again.
    prepare(c.rate, derive_constants(params, c.rate).max_lag - c.below_top);
    const FrameCandidateResult found = search();
    EXPECT_GT(found.count, 0) << c.rate << " " << c.below_top;
    for (int j = 0; j < found.count; ++j) {
      EXPECT_GE(lags[j], k.min_lag) << c.rate;
      // A lag above the top would mean that a clipped window or the interpolation had left the
      // range.
      EXPECT_LE(lags[j], k.max_lag) << c.rate;
    }
  }
  EXPECT_TRUE(dialogs.messages.empty());
}

}  // namespace
}  // namespace tavlenor::pitch
