#include "auto/analysis_settings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "pitch/decimation.h"
#include "pitch/tracker.h"

namespace tavlenor::automatic {
namespace {

// The resampling kernel: a Blackman-windowed sinc with this many zero crossings either side,
// tabulated at this many points per zero crossing (linear interpolation between them).
constexpr int kZeroCrossings = 12;
constexpr int kTablePoints = 512;
// The pass band ends at this fraction of the lower Nyquist rate.
constexpr double kPassBand = 0.9;

std::vector<float> sinc_table() {
  const int size = kZeroCrossings * kTablePoints + 2;
  std::vector<float> table(size, 0.0f);
  for (int i = 0; i < size; ++i) {
    const double x = static_cast<double>(i) / kTablePoints;  // in zero crossings
    if (x >= kZeroCrossings) break;
    const double sinc = i == 0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
    const double u = 0.5 + 0.5 * x / kZeroCrossings;  // the window's right half
    const double window =
        0.42 - 0.5 * std::cos(2 * std::numbers::pi * u) + 0.08 * std::cos(4 * std::numbers::pi * u);
    table[i] = static_cast<float>(sinc * window);
  }
  return table;
}

struct TrackerRun {
  bool ok = false;
  bool cancelled = false;
  pitch::TrackerOutput output;
};

TrackerRun run_tracker(const pitch::SignalBuffer& signal, const pitch::PitchParams& params,
                       platform::Reporting reporting) {
  pitch::PitchTracker tracker;
  tracker.params = params;
  TrackerRun run;
  run.ok = tracker.run(reporting, signal);
  run.cancelled = tracker.cancelled();
  run.output = std::move(tracker.output);
  const auto frames = static_cast<size_t>(std::max(run.output.frame_count, 0));
  run.output.f0.resize(frames, 0.0f);
  run.output.voicing.resize(frames, 0.0f);
  run.output.rms.resize(frames, 0.0f);
  run.output.peak.resize(frames, 0.0f);
  return run;
}

pitch::PitchParams with_limits(pitch::PitchParams params, float floor, float ceiling) {
  params.f0_floor = floor;
  params.f0_ceiling = ceiling;
  return params;
}

// The survey's limits, narrowed where the rate does not allow them.
F0Limits survey_limits(int32_t rate, const AutoAnalysisSettings& s) {
  const float floor = std::max(s.survey_floor, std::ceil(static_cast<float>(rate) / 10000.0f));
  const float ceiling = std::min(s.survey_ceiling, std::floor(static_cast<float>(rate) * 0.45f));
  return {floor, ceiling};
}

bool decimates_coarsely(int32_t rate, const AutoAnalysisSettings& s) {
  return pitch::decimation_factor(rate) > s.max_unbiased_decimation;
}

std::string describe(const AutoAnalysis& a, const F0Range& range, int32_t file_rate) {
  char text[320];
  if (range.voiced == 0) {
    std::snprintf(text, sizeof text, "no voiced frames found; F0 limits %.0f-%.0f Hz kept",
                  static_cast<double>(a.f0_floor), static_cast<double>(a.f0_ceiling));
    return text;
  }
  std::snprintf(text, sizeof text, "automatic F0 limits %.0f-%.0f Hz (the voice: %.0f-%.0f Hz)",
                static_cast<double>(a.f0_floor), static_cast<double>(a.f0_ceiling),
                static_cast<double>(range.low), static_cast<double>(range.high));
  std::string reason = text;
  if (a.resampled) {
    std::snprintf(text, sizeof text,
                  "; analysed at %d Hz, where high notes do not read sharp as at %d Hz",
                  a.analysed_rate, file_rate);
    reason += text;
  }
  if (a.quiet_frames_unvoiced > 0) {
    std::snprintf(text, sizeof text, "; %d quiet frame%s unvoiced", a.quiet_frames_unvoiced,
                  a.quiet_frames_unvoiced == 1 ? "" : "s");
    reason += text;
  }
  return reason;
}

}  // namespace

F0Range voiced_range(const std::vector<float>& f0, float low_quantile, float high_quantile) {
  std::vector<float> voiced;
  for (float v : f0) {
    if (v > 0) voiced.push_back(v);
  }
  F0Range range;
  range.voiced = static_cast<int32_t>(voiced.size());
  if (voiced.empty()) return range;
  std::sort(voiced.begin(), voiced.end());
  const auto at = [&](float q) {
    const double place = std::clamp<double>(q, 0, 1) * static_cast<double>(voiced.size() - 1);
    return voiced[static_cast<size_t>(std::lround(place))];
  };
  range.low = at(low_quantile);
  range.high = at(high_quantile);
  return range;
}

float effective_floor(const pitch::PitchParams& params, int32_t sample_rate) {
  const pitch::AnalysisConstants k = pitch::derive_constants(params, sample_rate);
  const int d = pitch::decimation_factor(sample_rate);
  const int coarse_lags = std::min(k.lag_count / d + 1, k.lag_count);
  const int coarse_first = std::max(k.min_lag / d, 1);
  // Peaks are looked for up to two lags short of the end of the coarse range.
  const int longest = coarse_first + coarse_lags - 3;
  if (longest < 2) return params.f0_ceiling;
  return static_cast<float>(sample_rate) / static_cast<float>(longest * d);
}

F0Limits limits_for_range(const F0Range& range, int32_t sample_rate, const pitch::PitchParams& base,
                          const AutoAnalysisSettings& s) {
  const F0Limits allowed = survey_limits(sample_rate, s);
  const float lowest = std::ceil(std::max(s.lowest_floor, allowed.floor));
  const float highest = std::floor(std::min(s.highest_ceiling, allowed.ceiling));
  float ceiling = std::min(std::ceil(range.high * s.ceiling_room), highest);
  // A span of min_span below the ceiling, unless that would pass the lowest floor.
  const float span_floor = std::max(lowest, ceiling / s.min_span);
  float floor = std::floor(std::clamp(range.low / s.floor_room, lowest, span_floor));
  // Lower the floor until the tracker can reach the lowest notes.
  for (;;) {
    pitch::PitchParams p = base;
    p.f0_floor = floor;
    p.f0_ceiling = ceiling;
    if (floor <= lowest || effective_floor(p, sample_rate) * s.floor_margin <= range.low) break;
    floor = std::max(lowest, std::floor(floor * 0.97f));
  }
  // A phrase on one note still gets some room above.
  ceiling = std::min(std::max(ceiling, std::ceil(floor * s.min_span)), highest);
  return {floor, ceiling};
}

pitch::SignalBuffer resample(const pitch::SignalBuffer& signal, int32_t rate) {
  pitch::SignalBuffer copy;
  copy.sample_rate = rate;
  if (signal.sample_rate <= 0 || rate <= 0) return copy;
  const double ratio = static_cast<double>(signal.sample_rate) / rate;  // input samples per output
  const auto scaled = [&](int32_t n) {
    return static_cast<int32_t>(std::llround(static_cast<double>(n) / ratio));
  };
  const int64_t held = signal.held();
  copy.sample_count = scaled(signal.sample_count);
  copy.first_sample = scaled(signal.first_sample);
  copy.last_sample = scaled(signal.last_sample);
  copy.samples.assign(static_cast<size_t>(std::max(copy.sample_count, 0)), 0.0f);

  static const std::vector<float> table = sinc_table();
  // Cut-off in cycles per input sample; the kernel's zero crossings are 1 / (2 fc) apart.
  const double fc = 0.5 * kPassBand * std::min(1.0, 1.0 / ratio);
  const double crossings_per_sample = 2 * fc;
  const double half_width = kZeroCrossings / crossings_per_sample;
  for (int32_t n = 0; n < copy.sample_count; ++n) {
    const double t = n * ratio;
    const auto first = static_cast<int64_t>(std::ceil(t - half_width));
    const auto last = static_cast<int64_t>(std::floor(t + half_width));
    double sum = 0;
    for (int64_t k = std::max<int64_t>(first, 0); k <= std::min<int64_t>(last, held - 1); ++k) {
      const double x = std::fabs(t - static_cast<double>(k)) * crossings_per_sample * kTablePoints;
      const auto i = static_cast<size_t>(x);
      if (i + 1 >= table.size()) continue;
      const double frac = x - static_cast<double>(i);
      const double h = table[i] + (table[i + 1] - table[i]) * frac;
      sum += h * signal.sample(k);
    }
    copy.samples[static_cast<size_t>(n)] = static_cast<float>(sum * crossings_per_sample);
  }
  return copy;
}

std::vector<int32_t> nearest_frames(int32_t to_count, int32_t to_step, int32_t to_rate,
                                    int32_t from_count, int32_t from_step, int32_t from_rate) {
  std::vector<int32_t> map(static_cast<size_t>(std::max(to_count, 0)), -1);
  if (from_step <= 0 || from_rate <= 0 || to_rate <= 0) return map;
  // Frame f starts at f x step / rate seconds on either grid.
  const double scale =
      (static_cast<double>(to_step) / to_rate) / (static_cast<double>(from_step) / from_rate);
  for (int32_t f = 0; f < to_count; ++f) {
    const auto g = static_cast<int64_t>(std::llround(f * scale));
    if (g < from_count) map[static_cast<size_t>(f)] = static_cast<int32_t>(g);
  }
  return map;
}

int32_t unvoice_quiet_frames(std::vector<float>& f0, std::vector<float>& voicing,
                             const std::vector<float>& rms, int32_t radius, float quiet_db) {
  const auto n = static_cast<int64_t>(std::min({f0.size(), voicing.size(), rms.size()}));
  if (!(quiet_db > 0) || n == 0) return 0;
  const auto ratio = static_cast<float>(std::pow(10.0, -static_cast<double>(quiet_db) / 20));
  // The loudest voiced frame around each frame, judged on the voicing as it came in.
  std::vector<float> loudest(static_cast<size_t>(n), 0.0f);
  for (int64_t f = 0; f < n; ++f) {
    float top = 0;
    for (int64_t g = std::max<int64_t>(f - radius, 0); g <= std::min<int64_t>(f + radius, n - 1);
         ++g) {
      if (f0[static_cast<size_t>(g)] > 0) top = std::max(top, rms[static_cast<size_t>(g)]);
    }
    loudest[static_cast<size_t>(f)] = top;
  }
  int32_t changed = 0;
  for (int64_t f = 0; f < n; ++f) {
    const auto i = static_cast<size_t>(f);
    if (f0[i] > 0 && rms[i] < loudest[i] * ratio) {
      f0[i] = 0;
      voicing[i] = 0;
      ++changed;
    }
  }
  return changed;
}

AutoAnalysis analyse_automatically(const pitch::SignalBuffer& signal,
                                   const pitch::PitchParams& base, platform::Reporting reporting,
                                   const AutoAnalysisSettings& s) {
  AutoAnalysis a;
  const int32_t rate = signal.sample_rate;
  a.analysed_rate = rate;
  a.f0_floor = base.f0_floor;
  a.f0_ceiling = base.f0_ceiling;

  // The survey runs on the copy where the file's rate would read high notes sharp: their place
  // in the range matters, and the copy is cheaper to analyse.
  const bool copy_wanted = decimates_coarsely(rate, s) && s.resample_rate < rate;
  // One box over the whole stage: it opens before the resampling, which takes a while too, and
  // each tracker run fills its share of one bar.
  platform::StagedProgress stages(reporting, copy_wanted ? 3 : 2, pitch::kProgressCaption,
                                  pitch::kProgressText);
  pitch::SignalBuffer copy;
  if (copy_wanted) copy = resample(signal, s.resample_rate);
  const pitch::SignalBuffer& survey_signal = copy_wanted ? copy : signal;
  const F0Limits wide = survey_limits(survey_signal.sample_rate, s);
  const TrackerRun survey =
      run_tracker(survey_signal, with_limits(base, wide.floor, wide.ceiling), stages);
  if (!survey.ok) {
    a.cancelled = survey.cancelled;
    return a;
  }

  const F0Range range = voiced_range(survey.output.f0, s.low_quantile, s.high_quantile);
  a.voice_found = range.voiced > 0;
  if (a.voice_found) {
    const F0Limits chosen = limits_for_range(range, rate, base, s);
    a.f0_floor = chosen.floor;
    a.f0_ceiling = chosen.ceiling;
  }
  const pitch::PitchParams params = with_limits(base, a.f0_floor, a.f0_ceiling);

  // The file's own analysis: its frame grid, its RMS, and the F0 wherever no copy is needed.
  TrackerRun own = run_tracker(signal, params, stages);
  if (!own.ok) {
    a.cancelled = own.cancelled;
    return a;
  }
  a.frame_count = own.output.frame_count;
  a.f0 = std::move(own.output.f0);
  a.voicing = std::move(own.output.voicing);
  a.rms = std::move(own.output.rms);
  a.peak = std::move(own.output.peak);

  if (copy_wanted && range.voiced > 0 && range.high >= s.biased_above &&
      params.f0_ceiling < static_cast<float>(s.resample_rate) / 2) {
    const TrackerRun resampled = run_tracker(copy, params, stages);
    if (!resampled.ok) {
      a.cancelled = resampled.cancelled;
      return a;
    }
    const pitch::AnalysisConstants own_grid = pitch::derive_constants(params, rate);
    const pitch::AnalysisConstants copy_grid = pitch::derive_constants(params, copy.sample_rate);
    const std::vector<int32_t> map =
        nearest_frames(a.frame_count, own_grid.step, rate, resampled.output.frame_count,
                       copy_grid.step, copy.sample_rate);
    for (size_t f = 0; f < map.size(); ++f) {
      const int32_t g = map[f];
      a.f0[f] = g >= 0 ? resampled.output.f0[static_cast<size_t>(g)] : 0.0f;
      a.voicing[f] = g >= 0 ? resampled.output.voicing[static_cast<size_t>(g)] : 0.0f;
      a.peak[f] = g >= 0 ? resampled.output.peak[static_cast<size_t>(g)] : 0.0f;
    }
    a.resampled = true;
    a.analysed_rate = copy.sample_rate;
  }

  const pitch::AnalysisConstants grid = pitch::derive_constants(params, rate);
  const auto radius = static_cast<int32_t>(s.phrase_seconds / grid.frame_seconds);
  a.quiet_frames_unvoiced = unvoice_quiet_frames(a.f0, a.voicing, a.rms, radius, s.quiet_db);
  a.reason = describe(a, range, rate);
  a.ok = true;
  return a;
}

}  // namespace tavlenor::automatic
