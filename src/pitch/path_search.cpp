#include "pitch/path_search.h"

#include <algorithm>
#include <cmath>

#include "pitch/report.h"

namespace tavlenor::pitch {

std::unique_ptr<TrackFrame> new_track_frame(int lag_count, int capacity) {
  auto frame = std::make_unique<TrackFrame>();
  frame->correlation.correlation.assign(lag_count, 0.0f);
  FrameCandidates& c = frame->candidates;
  c.lags.assign(capacity, 0);
  c.values.assign(capacity, 0.0f);
  c.local.assign(capacity, 0.0f);
  c.back.assign(capacity, 0);
  c.path.assign(capacity, 0.0f);
  return frame;
}

TrackFrame* FrameRing::make(int n, int lag_count, int capacity) {
  frames_.clear();
  frames_.push_back(new_track_frame(lag_count, capacity));
  TrackFrame* first = frames_.back().get();
  first->next = first->previous = first;
  insert_after(first, n - 1, lag_count, capacity);
  return first;
}

void FrameRing::insert_after(TrackFrame* at, int n, int lag_count, int capacity) {
  frames_.reserve(frames_.size() + n);
  TrackFrame* before = at;
  TrackFrame* after = at->next;
  for (int i = 0; i < n; ++i) {
    frames_.push_back(new_track_frame(lag_count, capacity));
    TrackFrame* frame = frames_.back().get();
    frame->previous = before;
    before->next = frame;
    before = frame;
  }
  before->next = after;
  after->previous = before;
}

TransitionWeights transition_weights(const PitchParams& params, const AnalysisConstants& k) {
  TransitionWeights w;
  w.jump_weight = k.jump_weight;
  w.octave_cost = params.octave_cost;
  w.log_two = k.log_two;
  w.voicing_cost = params.voicing_cost;
  w.level_weight = params.voicing_level_weight;
  w.spectrum_weight = params.voicing_spectrum_weight;
  return w;
}

float jump_cost(int lag_from, int lag_to, const TransitionWeights& w) {
  const float ratio = static_cast<float>(lag_to) / static_cast<float>(lag_from);
  const auto t = static_cast<float>(std::log(double{ratio}));
  const float same = std::fabs(t);
  const float octave_up = w.octave_cost + std::fabs(t + w.log_two);
  const float octave_down = w.octave_cost + std::fabs(t - w.log_two);
  float least = same;
  if (octave_up < least) least = octave_up;
  if (octave_down < least) least = octave_down;
  return w.jump_weight * least;
}

float onset_cost(float steadiness, float ratio, const TransitionWeights& w) {
  return w.voicing_cost + w.spectrum_weight * steadiness + w.level_weight / ratio;
}

float offset_cost(float steadiness, float ratio, const TransitionWeights& w) {
  return w.voicing_cost + w.spectrum_weight * steadiness + w.level_weight * ratio;
}

float transition_cost(int lag_from, int lag_to, float steadiness, float ratio,
                      const TransitionWeights& w) {
  const bool voiced_from = lag_from > 0;
  const bool voiced_to = lag_to > 0;
  if (voiced_from && voiced_to) return jump_cost(lag_from, lag_to, w);
  if (voiced_to) return onset_cost(steadiness, ratio, w);
  if (voiced_from) return offset_cost(steadiness, ratio, w);
  return 0;
}

namespace {

constexpr float no_cost_yet = 3.40282347e38f;

void grow(std::vector<float>& v) { v.resize(v.size() * 2); }

}  // namespace

PathSearch::PathSearch(platform::MessageSink& messages, const PathGeometry& geometry)
    : messages_(messages), g_(geometry), path_cands_(geometry.max_candidates, 0) {
  cur_frame_ = oldest_frame_ = ring_.make(g_.ring_size, g_.lag_count, g_.max_candidates);
  written_.f0.assign(g_.ring_size, 0.0f);
  written_.voicing.assign(g_.ring_size, 0.0f);
  written_.rms.assign(g_.ring_size, 0.0f);
  written_.peak.assign(g_.ring_size, 0.0f);
}

TrackFrame* PathSearch::next_frame() {
  if (started_) cur_frame_ = cur_frame_->next;
  started_ = true;
  if (cur_frame_ == oldest_frame_->previous) {
    if (ring_growths_ > 5) {
      report(messages_, format_message("too many requests (%d) for dynamically allocating space.\n"
                                       "   There may be a problem in finding converged path.",
                                       ring_growths_));
      return nullptr;
    }
    ring_.insert_after(cur_frame_, g_.ring_size, g_.lag_count, g_.max_candidates);
    ++ring_growths_;
  }
  return cur_frame_;
}

void PathSearch::set_hypotheses(TrackFrame& frame, int c, const float* values, const int32_t* lags,
                                float best_value) const {
  FrameCandidates& h = frame.candidates;
  for (int j = 0; j < c; ++j) {
    h.lags[j] = static_cast<int16_t>(lags[j]);
    h.values[j] = values[j];
    h.local[j] = 1 - h.values[j] * (1 - static_cast<float>(h.lags[j]) * g_.lag_slope);
  }
  h.lags[c] = -1;
  h.values[c] = best_value;
  h.local[c] = g_.unvoiced_bias + best_value;
  h.count = static_cast<int16_t>(c + 1);
}

void PathSearch::link(TrackFrame& frame, bool path_start, float steadiness, float ratio) const {
  FrameCandidates& h = frame.candidates;
  if (path_start) {
    for (int k = 0; k < h.count; ++k) {
      h.path[k] = h.local[k];
      h.back[k] = 0;
    }
    return;
  }
  const FrameCandidates& p = frame.previous->candidates;
  for (int k = 0; k < h.count; ++k) {
    float least = no_cost_yet;
    int from = 0;
    for (int j = 0; j < p.count; ++j) {
      const float e =
          transition_cost(p.lags[j], h.lags[k], steadiness, ratio, g_.weights) + p.path[j];
      if (e < least) {
        least = e;
        from = j;
      }
    }
    h.path[k] = h.local[k] + least;
    h.back[k] = static_cast<int16_t>(from);
  }
}

float PathSearch::refined_f0(const TrackFrame& frame, int lag, double rate) const {
  float refined = static_cast<float>(lag);
  if (g_.min_lag < lag && lag < g_.max_lag) {
    const float* correl = frame.correlation.correlation.data() + (lag - g_.min_lag);
    const float c0 = correl[0];
    const float below = correl[-1];
    const float above = correl[1];
    const float denominator = 2 * ((below + above) - 2 * c0);
    if (std::fabs(denominator) > 0.000001f) {
      refined = static_cast<float>(lag) + (below - above) / denominator;
    }
  }
  return static_cast<float>(rate / refined);
}

const WrittenFrames& PathSearch::write_out(bool last_buffer, double rate) {
  written_.count = 0;
  path_end_ = nullptr;
  // Nothing computed since the last write-out (or at all): nothing to write.
  if (pending_frames_ == 0) return written_;

  const FrameCandidates& newest = cur_frame_->candidates;
  int best = 0;
  float least = no_cost_yet;
  for (int k = 0; k < newest.count; ++k) {
    if (newest.path[k] < least) {
      least = newest.path[k];
      best = k;
    }
  }
  for (int k = 0; k < newest.count; ++k) path_cands_[k] = newest.back[k];

  if (last_buffer) {
    path_end_ = cur_frame_;
  } else {
    TrackFrame* f = cur_frame_->previous;
    for (;;) {
      const bool converged =
          newest.count <= 1 || std::all_of(path_cands_.begin(), path_cands_.begin() + newest.count,
                                           [&](int c) { return c == path_cands_[0]; });
      if (converged) {
        path_end_ = f;
        best = path_cands_[0];
        break;
      }
      for (int k = 0; k < newest.count; ++k) path_cands_[k] = f->candidates.back[path_cands_[k]];
      if (f == oldest_frame_) {
        if (pending_frames_ < g_.backtrack_max) return written_;
        path_end_ = cur_frame_;  // forced: best stays the newest frame's best hypothesis
        break;
      }
      f = f->previous;
    }
  }

  int j = 0;
  for (TrackFrame* f = path_end_;; f = f->previous) {
    if (j == static_cast<int>(written_.f0.size())) {
      grow(written_.f0);
      grow(written_.voicing);
      grow(written_.rms);
      grow(written_.peak);
    }
    const FrameCandidates& h = f->candidates;
    written_.rms[j] = f->rms;
    written_.peak[j] = h.values[best];
    const int lag = h.lags[best];
    if (lag <= 0) {
      written_.f0[j] = 0;
      written_.voicing[j] = 0;
    } else {
      written_.f0[j] = refined_f0(*f, lag, rate);
      written_.voicing[j] = 1;
    }
    best = h.back[best];
    ++j;
    if (f == oldest_frame_) break;
  }
  written_.count = j;
  oldest_frame_ = path_end_->next;
  pending_frames_ -= j;
  return written_;
}

}  // namespace tavlenor::pitch
