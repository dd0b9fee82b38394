#include "pitch/records.h"

#include <algorithm>
#include <cmath>

namespace tavlenor::pitch {

int32_t round_away(double x) { return static_cast<int32_t>(x >= 0 ? x + 0.5 : x - 0.5); }

AnalysisConstants derive_constants(const PitchParams& p, double rate) {
  AnalysisConstants c;
  c.step = round_away(double{p.frame_period} * rate);
  c.corr_len = round_away(double{p.corr_window} * rate);
  c.frame_seconds = static_cast<float>(c.step / rate);
  c.min_lag = round_away(rate / p.f0_ceiling);
  c.max_lag = round_away(rate / p.f0_floor);
  c.lag_count = c.max_lag - c.min_lag + 1;
  c.frame_span = c.corr_len + c.max_lag + 1;
  c.peak_capacity = static_cast<int16_t>(c.lag_count / 2 + 2);
  c.log_two = std::log(2.0f);
  c.backtrack_min = static_cast<int32_t>(0.5 / c.frame_seconds);
  c.backtrack_max = static_cast<int32_t>(1 / c.frame_seconds);
  c.lag_slope = p.lag_penalty / static_cast<float>(c.max_lag);
  c.jump_weight = p.jump_penalty / c.frame_seconds;

  const auto window = static_cast<int32_t>(0.2 * rate);
  c.frames_per_buffer =
      c.frame_span < c.step ? window / c.step : (window - c.frame_span) / c.step + 1;
  // A very low F0 floor makes one frame's correlation span longer than a buffer; such buffers
  // still hold one frame, so that the signal always advances.
  c.frames_per_buffer = std::max(c.frames_per_buffer, 1);
  c.filter_margin = (1 + static_cast<int32_t>(0.005 * rate)) / 2;
  const auto w30 = static_cast<int32_t>(0.03 * rate);
  const auto w20 = static_cast<int32_t>(0.02 * rate);
  c.stationarity_extent = w30 + (w20 - w30) / 2;
  c.overlap = std::max(c.stationarity_extent, c.frame_span) + c.filter_margin;
  c.advance = c.frames_per_buffer * c.step;
  c.buffer_size = c.advance + c.overlap;
  c.ring_size = static_cast<int32_t>(1.5 / c.frame_seconds);
  c.memory_depth = w20 / c.step;
  return c;
}

bool check_params(const PitchParams& p, double rate) {
  // A limit typed as "nan" or "inf" would pass every comparison below and then turn into an
  // undefined lag count; such parameters are refused like any other bad value.
  for (float v : {p.peak_threshold, p.lag_penalty, p.jump_penalty, p.voicing_cost,
                  p.voicing_level_weight, p.voicing_spectrum_weight, p.unvoiced_bias, p.octave_cost,
                  p.f0_floor, p.f0_ceiling, p.frame_period, p.corr_window}) {
    if (!std::isfinite(v)) return false;
  }
  if (!std::isfinite(rate) || rate <= 0) return false;
  if (p.peak_threshold < 0.01 || p.peak_threshold > 0.99) return false;
  if (p.corr_window > 0.1 || p.corr_window < 0.0001) return false;
  if (p.max_candidates > 100 || p.max_candidates < 3) return false;
  if (p.f0_floor >= p.f0_ceiling) return false;
  if (p.f0_ceiling >= rate / 2) return false;
  if (p.f0_floor < rate / 10000) return false;
  if (p.frame_period > 0.1 || p.frame_period < 1 / rate) return false;
  return true;
}

}  // namespace tavlenor::pitch
