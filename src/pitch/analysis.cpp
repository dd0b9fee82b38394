#include "pitch/analysis.h"

#include "pitch/report.h"

namespace tavlenor::pitch {

namespace {

CandidateGeometry candidate_geometry(const AnalysisConstants& k, double rate) {
  CandidateGeometry g;
  g.step = k.step;
  g.corr_len = k.corr_len;
  g.decimation = decimation_factor(rate);
  g.min_lag = k.min_lag;
  g.lag_count = k.lag_count;
  g.peak_capacity = k.peak_capacity;
  return g;
}

PathGeometry path_geometry(const AnalysisConstants& k, const PitchParams& p) {
  PathGeometry g;
  g.ring_size = k.ring_size;
  g.lag_count = k.lag_count;
  g.max_candidates = p.max_candidates;
  g.backtrack_min = k.backtrack_min;
  g.backtrack_max = k.backtrack_max;
  g.min_lag = k.min_lag;
  g.max_lag = k.max_lag;
  g.lag_slope = k.lag_slope;
  g.unvoiced_bias = p.unvoiced_bias;
  g.weights = transition_weights(p, k);
  return g;
}

}  // namespace

Analysis::Analysis(platform::MessageSink& messages, const PitchParams& params, double rate)
    : messages_(messages),
      params_(params),
      k_(derive_constants(params, rate)),
      candidate_geometry_(candidate_geometry(k_, rate)),
      primitives_(messages),
      decimator_(messages),
      correlator_(messages),
      stationarity_(primitives_, messages, k_.memory_depth),
      path_(messages, path_geometry(k_, params)),
      written_(&nothing_written_) {}

int Analysis::frames_in_buffer(int samples) const {
  if (samples < k_.overlap) return 0;
  return (samples - k_.overlap) / k_.step;
}

namespace {

void stage_done(StageObserver* observer, TrackerStage stage, int work) {
  if (observer != nullptr) observer->stage_done(stage, work);
}

}  // namespace

int Analysis::track_buffer(const float* buffer, int R, int A, double rate, bool last_buffer) {
  written_ = &nothing_written_;
  const int B = frames_in_buffer(R);
  const int d = candidate_geometry_.decimation;

  // A buffer without frames (only ever the last one) needs no decimated copy.
  const float* decimated = buffer;
  if (d > 1 && B > 0) {
    int request = ((B - 1) * k_.step + k_.frame_span) / d;
    decimated = decimator_.downsample(buffer, R, A, rate, &request, d, first_buffer_, last_buffer);
    if (decimated == nullptr) {
      report(messages_, "can't get downsampled data.");
      return 1;
    }
    stage_done(observer_, TrackerStage::decimation, request);
  }

  const StationarityTrack& stat =
      stationarity_.measure_stationarity(buffer, rate, R, B, k_.step, first_buffer_);
  stage_done(observer_, TrackerStage::stationarity, B);

  frames_.resize(B);
  correlations_.resize(B);
  for (int i = 0; i < B; ++i) {
    TrackFrame* frame = path_.next_frame();
    if (frame == nullptr) return 1;
    frames_[i] = frame;
    correlations_[i] = &frame->correlation;
    frame->rms = stat.frame_rms[i];
  }
  const int stride = params_.max_candidates;
  found_.resize(B);
  candidate_values_.resize(static_cast<size_t>(B) * stride);
  candidate_lags_.resize(static_cast<size_t>(B) * stride);
  const int windows = correlator_.search_frames(
      buffer, decimated, 0, B, candidate_geometry_, params_, correlations_.data(), found_.data(),
      candidate_values_.data(), candidate_lags_.data(), stride);
  for (int i = 0; i < B; ++i) {
    path_.set_hypotheses(*frames_[i], found_[i].count, candidate_values_.data() + i * stride,
                         candidate_lags_.data() + i * stride, found_[i].best_value);
  }
  stage_done(observer_, TrackerStage::candidates, windows);

  for (int i = 0; i < B; ++i) {
    path_.link(*frames_[i], first_buffer_ && i == 0, stat.steadiness[i], stat.level_ratio[i]);
  }
  path_.frames_added(B);
  if (path_.pending_frames() >= k_.backtrack_min || last_buffer) {
    written_ = &path_.write_out(last_buffer, rate);
  }
  stage_done(observer_, TrackerStage::path, 0);
  first_buffer_ = false;
  return 0;
}

}  // namespace tavlenor::pitch
