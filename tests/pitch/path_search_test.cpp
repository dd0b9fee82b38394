#include "pitch/path_search.h"

#include <gtest/gtest.h>

#include <vector>

#include "pitch/records.h"
#include "support/fake_dialogs.h"

namespace tavlenor::pitch {
namespace {

TransitionWeights default_weights() {
  const PitchParams p;
  return transition_weights(p, derive_constants(p, 16000));
}

TEST(TransitionCost, FrequencyJumpsAndOctaves) {
  const TransitionWeights w = default_weights();
  // min(0.693, 0.35 + 1.386, 0.35 + 0) x 2: an octave costs the octave cost.
  EXPECT_NEAR(jump_cost(100, 200, w), 0.7f, 1e-6);
  EXPECT_NEAR(jump_cost(200, 100, w), 0.7f, 1e-6);
  EXPECT_NEAR(jump_cost(100, 110, w), 0.19062f, 1e-5);
  EXPECT_EQ(jump_cost(150, 150, w), 0.0f);
  EXPECT_EQ(transition_cost(100, 200, 0.3f, 2.0f, w), jump_cost(100, 200, w));
}

TEST(TransitionCost, VoicingChanges) {
  const TransitionWeights w = default_weights();
  EXPECT_FLOAT_EQ(onset_cost(0.02f, 1.0f, w), 0.515f);
  EXPECT_FLOAT_EQ(onset_cost(0.02f, 2.0f, w), 0.265f);
  EXPECT_FLOAT_EQ(offset_cost(0.02f, 2.0f, w), 1.015f);
  EXPECT_EQ(transition_cost(-1, 120, 0.02f, 2.0f, w), onset_cost(0.02f, 2.0f, w));
  EXPECT_EQ(transition_cost(120, -1, 0.02f, 2.0f, w), offset_cost(0.02f, 2.0f, w));
  EXPECT_EQ(transition_cost(-1, -1, 0.02f, 2.0f, w), 0.0f);
}

class Search : public ::testing::Test {
 protected:
  Search() {
    g.ring_size = 10;
    g.lag_count = 141;
    g.max_candidates = 4;
    g.backtrack_min = 3;
    g.backtrack_max = 6;
    g.min_lag = 20;
    g.max_lag = 160;
    g.lag_slope = 0.001875f;
    g.unvoiced_bias = 0;
    g.weights = default_weights();
  }

  // Adds a frame with the given voiced candidates (lag, value) and frame best value.
  TrackFrame& add(PathSearch& s, const std::vector<std::pair<int, float>>& candidates, float best,
                  bool start = false, float steadiness = 1, float ratio = 1) {
    TrackFrame* f = s.next_frame();
    EXPECT_NE(f, nullptr);
    std::vector<float> values;
    std::vector<int32_t> lags;
    for (auto [lag, value] : candidates) {
      lags.push_back(lag);
      values.push_back(value);
    }
    s.set_hypotheses(*f, static_cast<int>(lags.size()), values.data(), lags.data(), best);
    s.link(*f, start, steadiness, ratio);
    s.frames_added(1);
    return *f;
  }

  testing::FakeDialogs dialogs;
  PathGeometry g;
};

TEST_F(Search, FrameWithoutCandidatesHasOnlyTheUnvoicedHypothesis) {
  PathSearch s(dialogs, g);
  const TrackFrame& f = add(s, {}, 0.0f, true);
  EXPECT_EQ(f.candidates.count, 1);
  EXPECT_EQ(f.candidates.lags[0], -1);
  EXPECT_EQ(f.candidates.local[0], 0.0f);
}

TEST_F(Search, FirstFramePathsStartWithTheLocalCosts) {
  PathSearch s(dialogs, g);
  const TrackFrame& f = add(s, {{100, 0.9f}, {50, 0.8f}}, 0.9f, true);
  ASSERT_EQ(f.candidates.count, 3);
  EXPECT_FLOAT_EQ(f.candidates.local[0], 1 - 0.9f * (1 - 100 * 0.001875f));
  EXPECT_EQ(f.candidates.local[2], 0.9f);  // unvoiced: bias + best value
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(f.candidates.back[k], 0) << k;
    EXPECT_EQ(f.candidates.path[k], f.candidates.local[k]) << k;
  }
}

TEST_F(Search, PathsFollowTheCheapestPredecessor) {
  PathSearch s(dialogs, g);
  add(s, {{100, 0.9f}, {200, 0.85f}}, 0.9f, true);
  const TrackFrame& f = add(s, {{101, 0.9f}}, 0.9f);
  EXPECT_EQ(f.candidates.back[0], 0);  // 101 follows 100, not the octave below
  EXPECT_EQ(f.candidates.back[1], 2);  // unvoiced follows unvoiced (no change cost)
  const TrackFrame& p = *f.previous;
  EXPECT_FLOAT_EQ(f.candidates.path[0],
                  f.candidates.local[0] + p.candidates.path[0] + jump_cost(100, 101, g.weights));
}

TEST_F(Search, ConvergedPathsWriteOutAllButTheNewestFrame) {
  PathSearch s(dialogs, g);
  add(s, {{100, 0.95f}}, 0.95f, true);
  add(s, {{100, 0.95f}}, 0.95f);
  add(s, {{100, 0.95f}}, 0.95f);
  // Every hypothesis of the newest frame has its best predecessor at lag 100.
  add(s, {{100, 0.95f}, {30, 0.4f}}, 0.95f);
  const WrittenFrames& w = s.write_out(false, 16000);
  ASSERT_EQ(w.count, 3);
  for (int j = 0; j < 3; ++j) {
    EXPECT_EQ(w.voicing[j], 1.0f) << j;
    EXPECT_EQ(w.f0[j], 160.0f) << j;  // correlations all 0: no refinement
    EXPECT_EQ(w.peak[j], 0.95f) << j;
  }
  EXPECT_EQ(s.pending_frames(), 1);
}

TEST_F(Search, UnconvergedPathsWaitUntilTheLimit) {
  PathSearch s(dialogs, g);
  // The voiced hypotheses follow each other and so do the unvoiced ones (a voicing change costs
  // more than staying): the two paths never meet.
  add(s, {{100, 0.5f}}, 0.5f, true);
  for (int i = 1; i < 4; ++i) add(s, {{100, 0.5f}}, 0.5f);
  EXPECT_EQ(s.write_out(false, 16000).count, 0);
  EXPECT_EQ(s.pending_frames(), 4);
  for (int i = 4; i < 6; ++i) add(s, {{100, 0.5f}}, 0.5f);
  // Six pending frames: the write-out is forced from the newest frame's best hypothesis.
  const WrittenFrames& w = s.write_out(false, 16000);
  EXPECT_EQ(w.count, 6);
  EXPECT_EQ(s.pending_frames(), 0);
}

TEST_F(Search, WriteOutRefinesVoicedLagsAndMarksUnvoicedFrames) {
  PathSearch s(dialogs, g);
  TrackFrame& f = add(s, {{100, 0.99f}}, 0.99f, true);
  // A parabola with its vertex a quarter lag above 100.
  std::vector<float>& c = f.correlation.correlation;
  c[99 - 20] = 1 - 1.5625f / 100;
  c[100 - 20] = 1 - 0.0625f / 100;
  c[101 - 20] = 1 - 0.5625f / 100;
  add(s, {{20, 0.99f}, {160, 0.99f}}, 0.99f);
  add(s, {}, 0.4f, false, 0.02f, 0.1f);  // the level falls: a cheap offset
  const WrittenFrames& w = s.write_out(true, 16000);
  ASSERT_EQ(w.count, 3);
  // Newest first: unvoiced, then a lag at the edge of the range, then the refined one.
  EXPECT_EQ(w.f0[0], 0.0f);
  EXPECT_EQ(w.voicing[0], 0.0f);
  EXPECT_EQ(w.peak[0], 0.4f);
  EXPECT_EQ(w.f0[1], 100.0f);  // lag 160, the top of the range
  EXPECT_NEAR(w.f0[2], 16000 / 100.25, 0.01);
}

TEST_F(Search, EdgeLagsAreUsedUnrefined) {
  for (int lag : {20, 160}) {
    PathSearch s(dialogs, g);
    TrackFrame& f = add(s, {{lag, 0.99f}}, 0.99f, true);
    std::fill(f.correlation.correlation.begin(), f.correlation.correlation.end(), 0.5f);
    f.correlation.correlation[lag - 20] = 0.99f;
    const WrittenFrames& w = s.write_out(true, 16000);
    ASSERT_EQ(w.count, 1);
    EXPECT_EQ(w.f0[0], static_cast<float>(16000.0 / lag));
  }
}

TEST_F(Search, WritesNothingWhenNoFrameWasComputed) {
  PathSearch s(dialogs, g);
  EXPECT_EQ(s.write_out(true, 16000).count, 0);
  EXPECT_EQ(s.write_out(false, 16000).count, 0);
}

TEST_F(Search, RingGrowsSixTimesAndThenFails) {
  PathSearch s(dialogs, g);
  // Frames that are never written out fill the ring: 10 frames, then six extensions of 10.
  int added = 0;
  TrackFrame* f = nullptr;
  do {
    f = s.next_frame();
    if (f != nullptr) {
      s.set_hypotheses(*f, 0, nullptr, nullptr, 0);
      s.link(*f, added == 0, 1, 1);
      ++added;
    }
  } while (f != nullptr && added < 200);
  EXPECT_EQ(added, 69);
  EXPECT_EQ(s.ring_growths(), 6);
  EXPECT_EQ(s.ring().size(), 70);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text,
            "too many requests (6) for dynamically allocating space.\n"
            "   There may be a problem in finding converged path.");
}

TEST_F(Search, WriteOutArraysGrowForLongWriteOuts) {
  g.backtrack_max = 1000;
  PathSearch s(dialogs, g);
  for (int i = 0; i < 25; ++i) add(s, {{100, 0.9f}}, 0.9f, i == 0);
  const WrittenFrames& w = s.write_out(true, 16000);
  EXPECT_EQ(w.count, 25);
  EXPECT_GE(w.f0.size(), 25u);
}

}  // namespace
}  // namespace tavlenor::pitch
