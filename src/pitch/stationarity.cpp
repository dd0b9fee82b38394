#include "pitch/stationarity.h"

#include <algorithm>

#include "pitch/kernels.h"
#include "pitch/report.h"

namespace tavlenor::pitch {

namespace {

constexpr float preemphasis = 0.4f;
constexpr float stability_db = 30.0f;

}  // namespace

StationarityGeometry stationarity_geometry(double rate) {
  StationarityGeometry g;
  g.window = static_cast<int>(0.03 * rate);
  g.gap = static_cast<int>(0.02 * rate);
  g.offset = (g.gap - g.window) / 2;
  g.memory = g.gap + g.window;
  g.order = static_cast<int>(rate / 1000 + 2);
  return g;
}

StationarityMeter::StationarityMeter(SignalPrimitives& primitives, platform::MessageSink& messages,
                                     int memory_depth)
    : primitives_(primitives), messages_(messages), lpc_memory_(memory_depth) {}

const StationarityTrack& StationarityMeter::measure_stationarity(const float* x, double rate, int R,
                                                                 int B, int step,
                                                                 bool first_buffer) {
  const StationarityGeometry g = stationarity_geometry(rate);
  const int w30 = g.window;
  const int w20 = g.gap;
  const int o = g.offset;
  const int M = g.memory;
  if (track_capacity_ < B || first_buffer) {
    track_.steadiness.assign(B, 0.0f);
    track_.frame_rms.assign(B, 0.0f);
    track_.level_ratio.assign(B, 0.0f);
    track_capacity_ = B;
    stat_memory_.assign(M, 0.0f);
  }
  if (B == 0) return track_;

  int p = g.order;
  if (p > max_lpc_order) {
    // Shown once per analysis rather than for every buffer.
    if (!order_reported_) {
      report(messages_, format_message("Optimim order (%d) exceeds that allowable (%d); reduce Fs",
                                       p, max_lpc_order));
      order_reported_ = true;
    }
    p = max_lpc_order;
  }

  const int half = M / 2;
  float* memory = stat_memory_.data();
  previous_tail_.assign(memory, memory + half);
  std::copy(x, x + (M - half), memory + half);
  (void)R;  // the buffer geometry keeps every window below R
  if (first_buffer) buffer_start_ = 0;

  // What each frame compares. Windows taken from the memory are copied out, as the memory moves
  // on from frame to frame.
  int from_memory = 0;
  for (int j = 0; j < B && !first_buffer; ++j) from_memory += j * step + o - w20 < 0;
  if (static_cast<int>(staging_.size()) < 2 * from_memory * w30)
    staging_.resize(2 * from_memory * w30);
  kinds_.resize(B);
  current_.resize(B);
  earlier_.resize(B);
  int staged = 0;
  for (int j = 0; j < B; ++j) {
    const int cur = j * step + o;
    const int prev = cur - w20;
    if (prev >= 0) {
      kinds_[j] = FrameKind::compared;
      current_[j] = x + cur;
      earlier_[j] = x + prev;
      continue;
    }
    // The earlier window starts before this buffer: in the first buffer the windows are taken
    // from the buffer itself, in later ones from the samples kept from the buffers before.
    if (first_buffer) {
      current_[j] = x + cur;
      earlier_[j] = nullptr;
    } else {
      float* now = staging_.data() + (2 * staged) * w30;
      float* before = now + w30;
      std::copy(memory + half + o, memory + half + o + w30, now);
      std::copy(memory, memory + w30, before);
      ++staged;
      current_[j] = now;
      earlier_[j] = before;
    }
    if (buffer_start_ + cur < 0) {
      kinds_[j] = FrameKind::before_signal;
    } else if (buffer_start_ + prev < 0) {
      kinds_[j] = FrameKind::initial;
    } else {
      kinds_[j] = FrameKind::compared;
    }
    if (!first_buffer && prev + step < 0) {
      // The next frame's earlier window still starts in the previous buffer: move the memory on
      // by one frame.
      std::copy(memory + step, memory + M, memory);
      std::copy(x + cur + w30, x + cur + w30 + step, memory + M - step);
    }
  }

  // The LPC analyses of the frames' own windows, several frames at a time.
  WindowLpcSpec spec;
  spec.n = w30 - 1;
  spec.w = w30;
  spec.p = p;
  spec.preemph = preemphasis;
  spec.correction = noise_correction(stability_db);
  // The RMS weights first: making them may rebuild the window table, which the LPC weights
  // point into.
  spec.rms_weights = primitives_.energy_weights(w30, hanning);
  spec.lpc_weights = primitives_.window_weights(hanning, spec.n);
  float* scratch = primitives_.lpc_batch_scratch(analysis_scratch_floats(spec.n, spec.w));
  analyses_.resize(B);
  // The frames whose windows start before the signal come first.
  int j = 0;
  while (j < B && kinds_[j] == FrameKind::before_signal) ++j;
  for (; j < B; j += analysis_windows_max) {
    const int count = std::min(analysis_windows_max, B - j);
    analyse_windows(spec, current_.data() + j, count, scratch, analyses_.data() + j);
  }

  for (int j = 0; j < B; ++j) {
    float& steady = track_.steadiness[j];
    float& rms = track_.frame_rms[j];
    float& ratio = track_.level_ratio[j];
    if (kinds_[j] == FrameKind::before_signal) {
      // The frame's own window would start before the signal.
      steady = 0.002f;
      rms = 0;
      ratio = 1;
    } else {
      steady = frame_stationarity(p, w30, earlier_[j], analyses_[j], &rms, &ratio,
                                  kinds_[j] == FrameKind::initial);
    }
  }
  buffer_start_ += static_cast<int64_t>(B) * step;

  // Keep the samples just before the next buffer's first sample. Buffers that advance by fewer
  // samples than that take the oldest of them from the tail kept before this one.
  const int next_start = B * step;
  for (int t = 0; t < half; ++t) {
    const int source = next_start - 1 - t;
    memory[half - 1 - t] = source >= 0 ? x[source] : previous_tail_[half + source];
  }
  return track_;
}

float StationarityMeter::frame_stationarity(int p, int w, const float* old, const WindowLpc& now,
                                            float* rms, float* ratio, bool initial) {
  *rms = now.rms;
  float distance_term;
  if (initial) {
    *ratio = 1;
    distance_term = 10;
  } else {
    float r_old[max_lpc_order + 1] = {1};
    float e_old = 1;
    float rms_old = 0;
    if (oldest_analysis(r_old, p, &e_old, &rms_old) == 0) {
      primitives_.lpc(p, stability_db, w - 1, old, nullptr, r_old, &e_old, preemphasis, hanning);
      rms_old = primitives_.wind_energy(old, w, hanning);
    }
    distance_term = itakura_distance(p, now.b, now.c, r_old + 1, e_old) - 0.8f;
    if (rms_old > 0) {
      *ratio = (*rms + 0.001f) / rms_old;
    } else {
      *ratio = *rms > 0 ? 2.0f : 1.0f;
    }
  }
  remember_analysis(now.r, p, now.e, now.rms);
  return 0.2f / distance_term;
}

int StationarityMeter::remember_analysis(const float* r, int p, float e, float rms) {
  const int depth = static_cast<int>(lpc_memory_.size());
  if (depth == 0) return 0;
  for (int k = 1; k < depth; ++k) {
    LpcSnapshot& to = lpc_memory_[k - 1];
    const LpcSnapshot& from = lpc_memory_[k];
    std::copy(from.autocorrelation.begin(), from.autocorrelation.begin() + p + 1,
              to.autocorrelation.begin());
    to.norm_error = from.norm_error;
    to.window_rms = from.window_rms;
  }
  LpcSnapshot& newest = lpc_memory_[depth - 1];
  std::copy(r, r + p + 1, newest.autocorrelation.begin());
  newest.norm_error = e;
  newest.window_rms = rms;
  return 1;
}

int StationarityMeter::oldest_analysis(float* r, int p, float* e, float* rms) const {
  if (lpc_memory_.empty()) return 0;
  const LpcSnapshot& oldest = lpc_memory_.front();
  std::copy(oldest.autocorrelation.begin(), oldest.autocorrelation.begin() + p + 1, r);
  *e = oldest.norm_error;
  *rms = oldest.window_rms;
  return 1;
}

}  // namespace tavlenor::pitch
