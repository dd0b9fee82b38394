#include "pitch/stationarity.h"

#include <algorithm>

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

StationarityMeter::StationarityMeter(SignalPrimitives& primitives, platform::Dialogs& dialogs,
                                     int memory_depth)
    : primitives_(primitives), dialogs_(dialogs), lpc_memory_(memory_depth) {}

const StationarityTrack& StationarityMeter::measure_stationarity(const float* x, double rate,
                                                                 int R, int B, int step,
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
      report(dialogs_, format_message("Optimim order (%d) exceeds that allowable (%d); reduce Fs",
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
  for (int j = 0; j < B; ++j) {
    const int cur = j * step + o;
    const int prev = cur - w20;
    float& steady = track_.steadiness[j];
    float& rms = track_.frame_rms[j];
    float& ratio = track_.level_ratio[j];
    if (prev >= 0) {
      steady = frame_stationarity(p, w30, x + prev, x + cur, &rms, &ratio, preemphasis,
                                  stability_db, hanning, false);
      continue;
    }
    // The earlier window starts before this buffer: in the first buffer the windows are taken
    // from the buffer itself, in later ones from the samples kept from the buffers before.
    const float* old_window = first_buffer ? nullptr : memory;
    const float* cur_window = first_buffer ? x + cur : memory + half + o;
    if (buffer_start_ + cur < 0) {
      // The frame's own window would start before the signal.
      steady = 0.002f;
      rms = 0;
      ratio = 1;
    } else if (buffer_start_ + prev < 0) {
      // No earlier window yet.
      steady = frame_stationarity(p, w30, nullptr, cur_window, &rms, &ratio, preemphasis,
                                  stability_db, hanning, true);
    } else {
      steady = frame_stationarity(p, w30, old_window, cur_window, &rms, &ratio, preemphasis,
                                  stability_db, hanning, false);
    }
    if (!first_buffer && prev + step < 0) {
      // The next frame's earlier window still starts in the previous buffer: move the memory on
      // by one frame.
      std::copy(memory + step, memory + M, memory);
      std::copy(x + cur + w30, x + cur + w30 + step, memory + M - step);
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

float StationarityMeter::frame_stationarity(int p, int w, const float* old, const float* cur,
                                            float* rms, float* ratio, float preemph, float s,
                                            int type, bool initial) {
  // Neutral values in case a window is too short to analyse.
  float a[max_lpc_order + 1] = {1};
  float r[max_lpc_order + 1] = {1};
  float e = 1;
  primitives_.lpc(p, s, w - 1, cur, a, r, &e, preemph, type);
  *rms = primitives_.wind_energy(cur, w, type);

  float distance_term;
  if (initial) {
    *ratio = 1;
    distance_term = 10;
  } else {
    float r_old[max_lpc_order + 1] = {1};
    float e_old = 1;
    float rms_old = 0;
    if (oldest_analysis(r_old, p, &e_old, &rms_old) == 0) {
      primitives_.lpc(p, s, w - 1, old, nullptr, r_old, &e_old, preemph, type);
      rms_old = primitives_.wind_energy(old, w, type);
    }
    float b[max_lpc_order];
    float c;
    coef_autocorrelation(a + 1, b, &c, p);
    distance_term = itakura_distance(p, b, c, r_old + 1, e_old) - 0.8f;
    if (rms_old > 0) {
      *ratio = (*rms + 0.001f) / rms_old;
    } else {
      *ratio = *rms > 0 ? 2.0f : 1.0f;
    }
  }
  remember_analysis(r, p, e, *rms);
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
