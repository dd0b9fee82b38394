#pragma once
// The frames of the dynamic-programming search: each frame's hypotheses with their local and
// path costs and back-pointers, the ring that keeps every frame not yet written out, and the
// costs of moving from one frame's hypothesis to the next one's.

#include <cstdint>
#include <memory>
#include <vector>

#include "pitch/candidates.h"
#include "platform/progress.h"

namespace tavlenor::pitch {

// The hypotheses of one frame: voiced candidates, then the unvoiced one (lag -1) last.
struct FrameCandidates {
  int16_t count = 0;  // 0 in a frame never filled
  std::vector<int16_t> lags;
  std::vector<float> values;  // correlation; for the unvoiced one the frame's best value
  std::vector<float> local;
  std::vector<int16_t> back;  // best predecessor in the previous frame
  std::vector<float> path;    // cost of the best path ending here
};

struct TrackFrame {
  FrameCorrelation correlation;
  FrameCandidates candidates;
  float rms = 0;
  TrackFrame* next = nullptr;
  TrackFrame* previous = nullptr;
};

// A frame with room for `lag_count` correlation values and `capacity` hypotheses.
std::unique_ptr<TrackFrame> new_track_frame(int lag_count, int capacity);

// Owns the frames of a circular list.
class FrameRing {
 public:
  // A circle of n frames; returns one of them.
  TrackFrame* make(int n, int lag_count, int capacity);
  // Inserts n new frames between `at` and its successor.
  void insert_after(TrackFrame* at, int n, int lag_count, int capacity);
  int size() const { return static_cast<int>(frames_.size()); }

 private:
  std::vector<std::unique_ptr<TrackFrame>> frames_;
};

// The weights of the transition costs, copied from the parameters at the start of an analysis.
struct TransitionWeights {
  float jump_weight = 0;  // jump_penalty / frame_seconds
  float octave_cost = 0;
  float log_two = 0;
  float voicing_cost = 0;
  float level_weight = 0;     // voicing_level_weight
  float spectrum_weight = 0;  // voicing_spectrum_weight
};

TransitionWeights transition_weights(const PitchParams& params, const AnalysisConstants& k);

// Voiced to voiced: the frequency jump, an octave up or down costing octave_cost plus the rest.
float jump_cost(int lag_from, int lag_to, const TransitionWeights& w);
// Unvoiced to voiced: cheap where the level rises (ratio above 1).
float onset_cost(float steadiness, float ratio, const TransitionWeights& w);
// Voiced to unvoiced: cheap where the level falls.
float offset_cost(float steadiness, float ratio, const TransitionWeights& w);
// Any transition; a lag of 0 or less is unvoiced.
float transition_cost(int lag_from, int lag_to, float steadiness, float ratio,
                      const TransitionWeights& w);

// What the search needs of the analysis constants and parameters.
struct PathGeometry {
  int ring_size = 0;
  int lag_count = 0;
  int max_candidates = 0;
  int backtrack_min = 0;
  int backtrack_max = 0;
  int min_lag = 0;
  int max_lag = 0;
  float lag_slope = 0;
  float unvoiced_bias = 0;
  TransitionWeights weights;
};

// The frames written out by one call, newest first.
struct WrittenFrames {
  int count = 0;
  std::vector<float> f0;
  std::vector<float> voicing;
  std::vector<float> rms;
  std::vector<float> peak;
};

// The Viterbi search over the ring: frames are added one by one, and the frames on which every
// path agrees are written out.
class PathSearch {
 public:
  PathSearch(platform::MessageSink& messages, const PathGeometry& geometry);

  // The ring place of the next frame (the first frame of the analysis takes the initial place);
  // the ring grows when it is about to be full. Null after the message when it may not grow
  // any more.
  TrackFrame* next_frame();

  // Fills the frame's hypotheses: c voiced candidates and the unvoiced one, whose value is the
  // frame's best correlation.
  void set_hypotheses(TrackFrame& frame, int c, const float* values, const int32_t* lags,
                      float best_value) const;

  // Extends the best paths to the frame from its predecessor; `path_start` for the analysis'
  // first frame, whose paths start there.
  void link(TrackFrame& frame, bool path_start, float steadiness, float ratio) const;

  void frames_added(int n) { pending_frames_ += n; }
  int pending_frames() const { return pending_frames_; }
  int ring_growths() const { return ring_growths_; }
  const FrameRing& ring() const { return ring_; }

  // Writes out the frames on which all paths converge (all pending frames for the last buffer,
  // or when the paths have not converged within backtrack_max frames), with refined F0 values.
  const WrittenFrames& write_out(bool last_buffer, double rate);

 private:
  float refined_f0(const TrackFrame& frame, int lag, double rate) const;

  platform::MessageSink& messages_;
  PathGeometry g_;
  FrameRing ring_;
  TrackFrame* cur_frame_ = nullptr;
  TrackFrame* oldest_frame_ = nullptr;
  TrackFrame* path_end_ = nullptr;
  bool started_ = false;
  int ring_growths_ = 0;
  int pending_frames_ = 0;
  std::vector<int> path_cands_;
  WrittenFrames written_;
};

}  // namespace tavlenor::pitch
