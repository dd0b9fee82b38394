#include "auto/analysis_settings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <functional>
#include <numbers>
#include <optional>
#include "auto/resampled_source.h"
#include "pitch/decimation.h"
#include "pitch/tracker.h"

namespace tavlenor::automatic {
namespace {

// Where the survey's failure messages go: nowhere (a survey that fails finds no voice, and the
// analysis with the limits given then says what fails).
class NoMessages final : public platform::MessageSink {
 public:
  void show_message(std::string_view, std::string_view) override {}
};

struct TrackerRun {
  bool ok = false;
  bool cancelled = false;
  pitch::TrackerOutput output;
};

TrackerRun run_tracker(pitch::SignalSource& source, const pitch::PitchParams& params,
                       platform::Reporting reporting) {
  pitch::PitchTracker tracker;
  tracker.params = params;
  TrackerRun run;
  run.ok = tracker.run(reporting, source);
  run.cancelled = tracker.cancelled();
  run.output = std::move(tracker.output);
  const auto frames = static_cast<size_t>(std::max(run.output.frame_count, 0));
  run.output.f0.resize(frames, 0.0f);
  run.output.voicing.resize(frames, 0.0f);
  run.output.rms.resize(frames, 0.0f);
  run.output.peak.resize(frames, 0.0f);
  return run;
}

// The limits the rate allows, in true Hz: the tracker's own bounds with some room.
F0Limits allowed_limits(int32_t rate, const AutoAnalysisSettings& s) {
  const float floor = std::max(s.lowest_floor, std::ceil(static_cast<float>(rate) / 10000.0f));
  const float ceiling = std::min(s.highest_ceiling, std::floor(static_cast<float>(rate) * 0.45f));
  return {floor, ceiling};
}

// The told rate's figures back in true Hz.
float in_true_hz(float told_hz, const PassPlan& plan) {
  return told_hz * static_cast<float>(plan.rate) / static_cast<float>(plan.told_rate);
}

// The F0 band a plan's limits find, in true Hz.
F0Limits seen_band(const PassPlan& plan, const pitch::PitchParams& base,
                   const AutoAnalysisSettings& s) {
  const pitch::PitchParams p = told_params(base, plan);
  return {in_true_hz(effective_floor(p, plan.told_rate), plan),
          in_true_hz(effective_ceiling(p, plan.told_rate, s.coarse_band), plan)};
}

// The RMS of the loudest voiced frame within `radius` frames of each frame (0 where none is),
// by a sliding maximum: a deque of frames whose levels fall from its front to its back.
std::vector<float> loudest_voiced_around(const std::vector<float>& f0,
                                         const std::vector<float>& rms, int64_t radius) {
  const auto n = static_cast<int64_t>(std::min(f0.size(), rms.size()));
  const auto level = [&](int64_t g) {
    return f0[static_cast<size_t>(g)] > 0 ? rms[static_cast<size_t>(g)] : 0.0f;
  };
  std::vector<float> loudest(static_cast<size_t>(n), 0.0f);
  std::deque<int64_t> window;
  int64_t entered = 0;  // frames [0, entered) have been offered to the window
  for (int64_t f = 0; f < n; ++f) {
    for (; entered <= std::min(f + radius, n - 1); ++entered) {
      while (!window.empty() && level(window.back()) <= level(entered)) window.pop_back();
      window.push_back(entered);
    }
    while (window.front() < f - radius) window.pop_front();
    loudest[static_cast<size_t>(f)] = level(window.front());
  }
  return loudest;
}

// The survey's range: the quantiles of its reliable frames (all voiced frames when too few are).
float median_of(std::vector<float> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// Calls `visit(first, end)` for each run of voiced frames among the first `n` of `f0`.
template <class Visit>
void for_each_voiced_run(const std::vector<float>& f0, int64_t n, Visit visit) {
  int64_t f = 0;
  while (f < n) {
    if (!(f0[static_cast<size_t>(f)] > 0)) {
      ++f;
      continue;
    }
    int64_t end = f;
    while (end < n && f0[static_cast<size_t>(end)] > 0) ++end;
    visit(f, end);
    f = end;
  }
}

}  // namespace

F0Range survey_range(const pitch::TrackerOutput& out, float frame_seconds,
                     const AutoAnalysisSettings& s,
                     const std::function<int(int64_t, int64_t, float)>& held_multiple,
                     platform::ProgressReporter* progress) {
  const auto n = static_cast<int64_t>(out.f0.size());
  const auto radius = static_cast<int64_t>(1.0f / frame_seconds);
  const auto ratio =
      static_cast<float>(std::pow(10.0, -static_cast<double>(s.survey_level_db) / 20));
  // The loudest voiced frame within a second of each frame.
  const std::vector<float> loudest = loudest_voiced_around(out.f0, out.rms, radius);
  const auto loud = [&](int64_t f) {
    return out.rms[static_cast<size_t>(f)] >= loudest[static_cast<size_t>(f)] * ratio;
  };
  std::vector<float> reliable(out.f0.size(), 0.0f);
  int64_t kept = 0;
  for (int64_t f = 0; f < n; ++f) {
    const auto i = static_cast<size_t>(f);
    if (!(out.f0[i] > 0) || out.peak[i] < s.survey_peak || !loud(f)) continue;
    reliable[i] = out.f0[i];
    ++kept;
  }
  F0Range range = kept < 10 ? voiced_range(out.f0, s.low_quantile, s.high_quantile)
                            : voiced_range(reliable, s.low_quantile, s.high_quantile);
  if (range.voiced == 0) return range;
  // Held notes widen the range: runs of loud voiced frames within a semitone of their first for
  // held_seconds (noise and breaths hold no pitch that long). In noise the high notes' correlation
  // peaks fall below survey_peak, and a top note sung once is less than the top quantile's share.
  const auto held = std::max<int64_t>(static_cast<int64_t>(s.held_seconds / frame_seconds), 2);
  const auto reach = static_cast<float>(std::exp2(s.held_reach_semitones / 12.0));
  const float reliable_low = range.low;
  const float reliable_high = range.high;
  std::optional<platform::PassProgress> pass;
  if (progress != nullptr) pass.emplace(*progress, n, 64);
  int64_t f = 0;
  while (f < n) {
    if (pass && !pass->keep_going(f)) return range;
    if (!(out.f0[static_cast<size_t>(f)] > 0) || !loud(f)) {
      ++f;
      continue;
    }
    const float first = out.f0[static_cast<size_t>(f)];
    int64_t end = f + 1;
    while (end < n && out.f0[static_cast<size_t>(end)] > 0 && loud(end) &&
           std::fabs(std::log2(out.f0[static_cast<size_t>(end)] / first)) < 1.0 / 12) {
      ++end;
    }
    if (end - f >= held) {
      std::vector<float> values(out.f0.begin() + f, out.f0.begin() + end);
      std::vector<float> peaks(out.peak.begin() + f, out.peak.begin() + end);
      const float read = median_of(values);
      // A note read inside the range widens it only where it was read a twelfth or an octave
      // low and its true pitch lies above; the harmonics are looked at only then.
      const bool may_widen = read < range.low || read * 3 > range.high;
      if (may_widen && median_of(peaks) >= s.held_peak) {
        const float note = read * static_cast<float>(held_multiple(f, end, read));
        // A note read far beyond the voice's other notes is a misreading (a glide read a
        // twelfth low, one note's partials taken for another's in a room or in noise). One read
        // within them may still be a multiple far above: the whole voice can be read low.
        const bool outside = read < range.low || read > range.high;
        if (outside && (note < reliable_low / reach || note > reliable_high * reach)) {
          f = end;
          continue;
        }
        range.low = std::min(range.low, note);
        range.high = std::max(range.high, note);
      }
    }
    f = end;
  }
  return range;
}

namespace {

// The recording's signal-to-noise ratio as the survey saw it, in dB: the median RMS of its voiced
// frames against the noise floor, the noise_quantile of its unvoiced frames' RMS (the noise between
// phrases; digital silence makes the ratio very large). 0 when there are no voiced frames.
float survey_snr_db(const pitch::TrackerOutput& out, float noise_quantile) {
  std::vector<float> voiced;
  std::vector<float> unvoiced;
  for (size_t f = 0; f < out.f0.size(); ++f) {
    (out.f0[f] > 0 ? voiced : unvoiced).push_back(out.rms[f]);
  }
  if (voiced.empty()) return 0;
  if (unvoiced.empty()) return 100;
  std::sort(unvoiced.begin(), unvoiced.end());
  const float noise =
      unvoiced[static_cast<size_t>(noise_quantile * static_cast<float>(unvoiced.size() - 1))];
  const float voice = median_of(voiced);
  if (!(noise > 0)) return 100;
  return std::min(100.0f, 20.0f * std::log10(voice / noise));
}

// The pass's unvoiced_bias for a recording with this signal-to-noise ratio (dB).
float noise_unvoiced_bias(float base_bias, float snr_db, const AutoAnalysisSettings& s) {
  const float span = s.clean_snr_db - s.noisy_snr_db;
  const float noisy = span > 0 ? std::clamp((s.clean_snr_db - snr_db) / span, 0.0f, 1.0f) : 0.0f;
  return std::max(base_bias, base_bias + noisy * (s.noisy_unvoiced_bias - base_bias));
}

std::string describe(const AutoAnalysis& a, const F0Range& range, int32_t file_rate,
                     float base_bias) {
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
                  "; analysed at %d Hz, where high notes do not read off as at %d Hz",
                  a.analysed_rate, file_rate);
    reason += text;
  }
  if (a.told_rate != a.analysed_rate) {
    reason += "; high notes analysed with the coarse search's band doubled";
  }
  if (a.unvoiced_bias > base_bias) {
    std::snprintf(text, sizeof text, "; noise %.0f dB below the voice: frames voiced more readily",
                  static_cast<double>(a.snr_db));
    reason += text;
  }
  if (a.octaves_moved > 0) {
    std::snprintf(text, sizeof text, "; %d stretch%s moved an octave by its harmonics",
                  a.octaves_moved, a.octaves_moved == 1 ? "" : "es");
    reason += text;
  }
  if (a.quiet_frames_unvoiced > 0) {
    std::snprintf(text, sizeof text, "; %d quiet frame%s unvoiced", a.quiet_frames_unvoiced,
                  a.quiet_frames_unvoiced == 1 ? "" : "s");
    reason += text;
  }
  if (a.tail_frames_unvoiced > 0) {
    std::snprintf(text, sizeof text, "; %d frame%s of reverberation tails unvoiced",
                  a.tail_frames_unvoiced, a.tail_frames_unvoiced == 1 ? "" : "s");
    reason += text;
  }
  return reason;
}

// The samples of `signal` from `start` under a Hann window of n samples (0 outside the signal),
// averaged over `stride` samples each (a box filter before taking every stride-th: the check
// looks below 5 kHz only).
void windowed(const pitch::SignalBuffer& signal, int64_t start, int32_t n, int32_t stride,
              std::vector<float>& out) {
  const int32_t points = n / stride;
  out.assign(static_cast<size_t>(points), 0.0f);
  const int64_t held = signal.held();
  // The window by the rotation of a unit vector (no cos a sample).
  const double step = 2 * std::numbers::pi / points;
  double c = std::cos(step / 2);
  double si = std::sin(step / 2);
  const double cs = std::cos(step);
  const double ss = std::sin(step);
  for (int32_t i = 0; i < points; ++i) {
    double sum = 0;
    for (int32_t j = 0; j < stride; ++j) {
      const int64_t k = start + int64_t{i} * stride + j;
      if (k >= 0 && k < held) sum += signal.sample(k);
    }
    out[static_cast<size_t>(i)] = static_cast<float>(sum / stride * (0.5 - 0.5 * c));
    const double next = c * cs - si * ss;
    si = si * cs + c * ss;
    c = next;
  }
}

// The energies of windowed samples at `count` frequencies (single DFT bins, by Goertzel's
// recurrence, all frequencies in one pass so that their sums do not wait on each other).
void energies_at(const std::vector<float>& x, const double* hz, int count, double rate,
                 double* energy) {
  constexpr int kMost = 12;
  double coefficient[kMost] = {};
  double s1[kMost] = {};
  double s2[kMost] = {};
  count = std::min(count, kMost);
  for (int m = 0; m < count; ++m)
    coefficient[m] = 2 * std::cos(2 * std::numbers::pi * hz[m] / rate);
  for (float v : x) {
    for (int m = 0; m < kMost; ++m) {
      const double s0 = v + coefficient[m] * s1[m] - s2[m];
      s2[m] = s1[m];
      s1[m] = s0;
    }
  }
  for (int m = 0; m < count; ++m) {
    energy[m] += s1[m] * s1[m] + s2[m] * s2[m] - coefficient[m] * s1[m] * s2[m];
  }
}

// Voiced stretches of a track, one per held note: runs of voiced frames that stay within about a
// semitone of their running (geometrically smoothed) F0 ([first, last) frame ranges).
std::vector<std::pair<int32_t, int32_t>> voiced_stretches(const std::vector<float>& f0) {
  std::vector<std::pair<int32_t, int32_t>> stretches;
  const auto n = static_cast<int32_t>(f0.size());
  int32_t f = 0;
  while (f < n) {
    if (!(f0[static_cast<size_t>(f)] > 0)) {
      ++f;
      continue;
    }
    double reference = std::log2(f0[static_cast<size_t>(f)]);
    int32_t g = f + 1;
    for (; g < n && f0[static_cast<size_t>(g)] > 0; ++g) {
      const double here = std::log2(f0[static_cast<size_t>(g)]);
      if (std::fabs(here - reference) > 0.07) break;
      reference = 0.9 * reference + 0.1 * here;
    }
    stretches.emplace_back(f, g);
    f = g;
  }
  return stretches;
}

// The stretches cut into parts of `frames` to twice that (a stretch shorter than twice `frames` is
// one part; 0 leaves them whole).
std::vector<std::pair<int32_t, int32_t>> checked_parts(
    const std::vector<std::pair<int32_t, int32_t>>& stretches, int32_t frames) {
  std::vector<std::pair<int32_t, int32_t>> parts;
  for (const auto& [first, last] : stretches) {
    const int32_t count = frames > 0 ? std::max((last - first) / frames, 1) : 1;
    for (int32_t k = 0; k < count; ++k) {
      parts.emplace_back(first + (last - first) * k / count,
                         first + (last - first) * (k + 1) / count);
    }
  }
  return parts;
}

}  // namespace

void smooth_voiced_runs(std::vector<float>& f0, int32_t width) {
  const auto n = static_cast<int64_t>(f0.size());
  const int64_t half = width / 2;
  if (half <= 0) return;
  const std::vector<float> raw = f0;
  std::vector<float> window;
  for_each_voiced_run(raw, n, [&](int64_t f, int64_t end) {
    for (int64_t g = f; g < end; ++g) {
      window.assign(raw.begin() + std::max(f, g - half), raw.begin() + std::min(end, g + half + 1));
      f0[static_cast<size_t>(g)] = median_of(window);
    }
  });
}

// Quantiles are taken over frames with F0 above 0, which also leaves out NaN. Without such frames
// `voiced` is 0 and low and high are never computed, so callers must test `voiced` first.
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
    // Picks the nearest actual value without interpolating: for 5 values and q = 0.9 the place is
    // 3.6, rounded to index 4, the highest.
    const double place = std::clamp<double>(q, 0, 1) * static_cast<double>(voiced.size() - 1);
    return voiced[static_cast<size_t>(std::lround(place))];
  };
  range.low = at(low_quantile);
  range.high = at(high_quantile);
  return range;
}

namespace {

struct CoarseGeometry {
  int d = 1;
  int first = 1;  // the shortest coarse lag
  int lags = 0;   // coarse lags searched
};

CoarseGeometry coarse_geometry(const pitch::PitchParams& params, int32_t sample_rate) {
  const pitch::AnalysisConstants k = pitch::derive_constants(params, sample_rate);
  CoarseGeometry g;
  g.d = pitch::decimation_factor(sample_rate);
  g.lags = std::min(k.lag_count / g.d + 1, k.lag_count);
  g.first = std::max(k.min_lag / g.d, 1);
  return g;
}

}  // namespace

float effective_floor(const pitch::PitchParams& params, int32_t sample_rate) {
  const CoarseGeometry g = coarse_geometry(params, sample_rate);
  // Peaks are looked for up to two lags short of the end of the coarse range.
  const int longest = g.first + g.lags - 3;
  if (longest < 2) return params.f0_ceiling;
  return static_cast<float>(sample_rate) / static_cast<float>(longest * g.d);
}

float effective_ceiling(const pitch::PitchParams& params, int32_t sample_rate, float coarse_band) {
  const CoarseGeometry g = coarse_geometry(params, sample_rate);
  // A peak is never taken at the shortest coarse lag: the one after it is the shortest found.
  const float shortest = static_cast<float>(sample_rate) / static_cast<float>((g.first + 1) * g.d);
  const float band = coarse_band * 0.5f * static_cast<float>(sample_rate) / static_cast<float>(g.d);
  return std::min({shortest, band, params.f0_ceiling});
}

HiddenVoice hidden_by_limits(const F0Limits& limits, const F0Range& range, int32_t rate,
                             const AutoAnalysisSettings& s) {
  HiddenVoice h;
  if (range.voiced == 0 || rate <= 0) return h;
  pitch::PitchParams p;
  p.f0_floor = limits.floor;
  p.f0_ceiling = limits.ceiling;
  if (!pitch::check_params(p, rate)) return h;
  h.lowest_found = effective_floor(p, rate);
  h.highest_found = effective_ceiling(p, rate, s.coarse_band);
  h.below = h.lowest_found > range.low;
  h.above = h.highest_found < range.high;
  return h;
}

pitch::PitchParams told_params(const pitch::PitchParams& base, const PassPlan& plan) {
  pitch::PitchParams p = base;
  if (plan.told_rate == plan.rate) {
    p.f0_floor = plan.limits.floor;
    p.f0_ceiling = plan.limits.ceiling;
    return p;
  }
  const float scale = static_cast<float>(plan.told_rate) / static_cast<float>(plan.rate);
  p.f0_floor = plan.limits.floor * scale;
  p.f0_ceiling = plan.limits.ceiling * scale;
  p.frame_period = base.frame_period / scale;
  p.corr_window = base.corr_window / scale;
  p.jump_penalty = base.jump_penalty / scale;
  return p;
}

PassPlan plan_for_range(const F0Range& range, int32_t file_rate, const pitch::PitchParams& base,
                        const AutoAnalysisSettings& s) {
  PassPlan plan;
  plan.rate = file_rate > s.direct_rate ? s.analysis_rate : file_rate;
  plan.told_rate = plan.rate;
  const F0Limits allowed = allowed_limits(plan.rate, s);
  const float lowest = std::ceil(allowed.floor);
  const float highest = std::floor(allowed.ceiling);
  const float top = std::min(range.high * s.ceiling_margin, highest);

  // The told rate: the plan's own unless its coarse band stops below the voice's top.
  {
    PassPlan direct = plan;
    direct.limits = {lowest, highest};
    if (seen_band(direct, base, s).ceiling < top && plan.rate / 2 >= 4000)
      plan.told_rate = plan.rate / 2;
  }

  float ceiling = std::min(std::ceil(range.high * s.ceiling_room), highest);
  const float span_floor = std::max(lowest, ceiling / s.min_span);
  float floor = std::floor(std::clamp(range.low / s.floor_room, lowest, span_floor));
  // Raise the ceiling until the coarse search reaches the top notes, then lower the floor until it
  // reaches the lowest ones (the floor moves the coarse lags, so the ceiling is looked at again).
  for (int round = 0; round < 3; ++round) {
    for (;;) {
      plan.limits = {floor, ceiling};
      if (ceiling >= highest || seen_band(plan, base, s).ceiling >= top) break;
      ceiling = std::min(highest, std::ceil(ceiling * 1.03f));
    }
    for (;;) {
      plan.limits = {floor, ceiling};
      if (floor <= lowest || seen_band(plan, base, s).floor * s.floor_margin <= range.low) break;
      floor = std::max(lowest, std::floor(floor * 0.97f));
    }
  }
  // A phrase on one note still gets some room above.
  ceiling = std::min(std::max(ceiling, std::ceil(floor * s.min_span)), highest);
  plan.limits = {floor, ceiling};
  return plan;
}

// For each target frame, the source frame closest in time, or -1 where the source grid has already
// ended or its step or a rate is unusable.
std::vector<int32_t> nearest_frames(int32_t to_count, int32_t to_step, int32_t to_rate,
                                    int32_t from_count, int32_t from_step, int32_t from_rate) {
  std::vector<int32_t> map(static_cast<size_t>(std::max(to_count, 0)), -1);
  if (from_step <= 0 || from_rate <= 0 || to_rate <= 0) return map;
  // Frame f starts at f x step / rate seconds on either grid.
  const double scale =
      (static_cast<double>(to_step) / to_rate) / (static_cast<double>(from_step) / from_rate);
  for (int32_t f = 0; f < to_count; ++f) {
    // With 10 ms target frames and 12.5 ms source frames the scale is 0.8, so target frame 3 falls
    // at 2.4 and takes source frame 2.
    const auto g = static_cast<int64_t>(std::llround(f * scale));
    if (g < from_count) map[static_cast<size_t>(f)] = static_cast<int32_t>(g);
  }
  return map;
}

int harmonic_multiple(const pitch::SignalBuffer& signal, const std::vector<int64_t>& positions,
                      float f0, const AutoAnalysisSettings& s) {
  if (!(f0 > 0) || signal.sample_rate <= 0 || positions.empty()) return 1;
  const int32_t stride = std::max(signal.sample_rate / 12000, 1);
  const double top = std::min(5000.0, 0.45 * signal.sample_rate / stride);
  const auto n = static_cast<int32_t>(std::clamp(
      4.0 * signal.sample_rate / f0, 0.03 * signal.sample_rate, 0.04 * signal.sample_rate));
  // The multiples k = 1 .. 9 of f0 and the frequencies midway between them, where no partial of
  // f0, of its octave or of its twelfth lies: the noise (measured only where a test needs it).
  double multiples[9];
  double midway[9];
  int highest = 0;
  for (int k = 1; k <= 9 && k * f0 < top; ++k) {
    multiples[k - 1] = k * static_cast<double>(f0);
    midway[k - 1] = (k + 0.5) * static_cast<double>(f0);
    highest = k;
  }
  if (highest < 6) return 1;
  const double rate = static_cast<double>(signal.sample_rate) / stride;
  // Each position is judged on its own; a multiple needs all of them.
  int multiple = 0;
  std::vector<float> x;
  for (int64_t centre : positions) {
    double energy[9] = {};
    windowed(signal, centre - n / 2, n, stride, x);
    energies_at(x, multiples, highest, rate, energy);
    double thirds = 0, others = 0, odd = 0, even = 0;
    int thirds_count = 0, odd_count = 0;
    for (int k = 1; k <= highest; ++k) {
      (k % 3 == 0 ? thirds : others) += energy[k - 1];
      (k % 2 == 0 ? even : odd) += energy[k - 1];
      thirds_count += k % 3 == 0;
      odd_count += k % 2;
    }
    double noise = -1;
    const auto noise_level = [&] {
      if (noise < 0) {
        double between[9] = {};
        energies_at(x, midway, highest - 1, rate, between);
        noise = 0;
        for (int k = 0; k < highest - 1; ++k) noise += between[k];
        noise /= highest - 1;
      }
      return noise;
    };
    const auto weak = [&](double part, int part_count, double strong) {
      return part < s.octave_up_ratio * strong ||
             (part < s.noisy_up_ratio * strong &&
              part / part_count < s.partial_noise_ratio * noise_level());
    };
    const int here = weak(others, highest - thirds_count, thirds) ? 3
                     : weak(odd, odd_count, even)                 ? 2
                                                                  : 1;
    if (here == 1 || (multiple != 0 && here != multiple)) return 1;
    multiple = here;
  }
  return multiple;
}

int octave_verdict(const pitch::SignalBuffer& signal, const std::vector<int64_t>& positions,
                   float f0, const AutoAnalysisSettings& s) {
  if (!(f0 > 0) || signal.sample_rate <= 0 || positions.empty()) return 0;
  // Multiples m of half the F0, m = 1 .. 12 (up to the sixth harmonic), below 5 kHz and 0.45 of
  // the rate; a window of four periods of half the F0, 30 to 40 ms.
  const double half = f0 / 2.0;
  const double top =
      std::min(5000.0, 0.45 * signal.sample_rate / std::max(signal.sample_rate / 12000, 1));
  const auto n = static_cast<int32_t>(std::clamp(
      4.0 * signal.sample_rate / half, 0.03 * signal.sample_rate, 0.04 * signal.sample_rate));
  double energy[13] = {};
  int highest = 0;
  const int32_t stride = std::max(signal.sample_rate / 12000, 1);
  double frequencies[12];
  for (int m = 1; m <= 12 && m * half < top; ++m) {
    frequencies[m - 1] = m * half;
    highest = m;
  }
  std::vector<float> x;
  for (int64_t centre : positions) {
    windowed(signal, centre - n / 2, n, stride, x);
    energies_at(x, frequencies, highest, static_cast<double>(signal.sample_rate) / stride,
                energy + 1);
  }
  // Half multiples against whole ones: the tracker's F0 is an octave above the voice's.
  double halves = 0;
  double wholes = 0;
  for (int m = 1; m <= highest; ++m) (m % 2 == 1 ? halves : wholes) += energy[m];
  if (highest >= 4 && halves > s.octave_down_ratio * wholes) return -1;
  // Odd multiples of the F0 (m = 2, 6, 10) against even ones (m = 4, 8, 12): the tracker's F0 is
  // the sub-octave of the voice's.
  double odd = 0;
  double even = 0;
  for (int m = 2; m <= highest; m += 2) ((m / 2) % 2 == 1 ? odd : even) += energy[m];
  if (highest >= 8 && odd < s.octave_up_ratio * even) return +1;
  return 0;
}

int32_t unvoice_quiet_frames(std::vector<float>& f0, std::vector<float>& voicing,
                             const std::vector<float>& rms, int32_t radius, float quiet_db) {
  const auto n = static_cast<int64_t>(std::min({f0.size(), voicing.size(), rms.size()}));
  if (!(quiet_db > 0) || n == 0) return 0;
  const auto ratio = static_cast<float>(std::pow(10.0, -static_cast<double>(quiet_db) / 20));
  // The loudest voiced frame around each frame, judged on the voicing as it came in.
  const std::vector<float> loudest = loudest_voiced_around(f0, rms, radius);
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

namespace {

// Whether the levels (dB) of frames [first, end) fall along a line: its least-squares fit falls
// tail_slope_db a frame or more and tail_fall_db in all, and no frame lies more than tail_line_db
// above it. A room's tail fluctuates about its decay (its many reflections beat), so that a test
// of each frame against the lowest level so far misses it.
bool decays_along_a_line(const std::vector<float>& level, int64_t first, int64_t end,
                         const AutoAnalysisSettings& s) {
  const auto count = static_cast<double>(end - first);
  if (count < 2) return false;
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (int64_t g = first; g < end; ++g) {
    const auto x = static_cast<double>(g - first);
    const double y = level[static_cast<size_t>(g)];
    sx += x;
    sy += y;
    sxx += x * x;
    sxy += x * y;
  }
  const double slope = (count * sxy - sx * sy) / (count * sxx - sx * sx);
  const double start = (sy - slope * sx) / count;
  if (slope > -s.tail_slope_db || -slope * (count - 1) < s.tail_fall_db) return false;
  for (int64_t g = first; g < end; ++g) {
    const double line = start + slope * static_cast<double>(g - first);
    if (level[static_cast<size_t>(g)] > line + s.tail_line_db) return false;
  }
  return true;
}

}  // namespace

int32_t unvoice_reverberant_tails(std::vector<float>& f0, std::vector<float>& voicing,
                                  const std::vector<float>& rms, const AutoAnalysisSettings& s) {
  const auto n = static_cast<int64_t>(std::min({f0.size(), voicing.size(), rms.size()}));
  if (!(s.tail_drop_db > 0) || s.tail_drop_frames < 1 || n == 0) return 0;
  std::vector<float> level(static_cast<size_t>(n));
  for (int64_t f = 0; f < n; ++f) {
    const float v = rms[static_cast<size_t>(f)];
    level[static_cast<size_t>(f)] = v > 0 ? 20.0f * std::log10(v) : -200.0f;
  }
  const auto db = [&](int64_t f) { return level[static_cast<size_t>(f)]; };
  const std::vector<float> pitch = f0;  // as it came in: the tails found change f0
  const auto semitones = [&](int64_t f, float from) {
    return std::fabs(12.0f * std::log2(pitch[static_cast<size_t>(f)] / from));
  };
  int32_t changed = 0;
  for_each_voiced_run(pitch, n, [&](int64_t f, int64_t end) {
    // The first fall in the run after which the level decays smoothly on the same pitch to the
    // run's end.
    for (int64_t k = f + s.tail_drop_frames; k < end; ++k) {
      float before = db(k - 1);
      for (int64_t j = k - s.tail_drop_frames; j < k; ++j) before = std::max(before, db(j));
      if (db(k) > before - s.tail_drop_db) continue;
      const float last_pitch = pitch[static_cast<size_t>(k - 1)];
      int64_t m = k;
      float lowest = db(k);
      bool steady = true;  // never tail_rise_db above the lowest level so far
      while (m < end && db(m) <= db(k) + s.tail_cap_db &&
             semitones(m, last_pitch) <= s.tail_semitones) {
        steady = steady && db(m) <= lowest + s.tail_rise_db;
        lowest = std::min(lowest, db(m));
        ++m;
      }
      if (m < end || m - k < s.tail_frames) continue;
      if (!(steady && lowest <= db(k) - s.tail_fall_db) && !decays_along_a_line(level, k, end, s)) {
        continue;
      }
      for (int64_t g = k + s.tail_kept_frames; g < end; ++g) {
        f0[static_cast<size_t>(g)] = 0;
        voicing[static_cast<size_t>(g)] = 0;
        ++changed;
      }
      break;
    }
  });
  return changed;
}

AutoAnalysis analyse_automatically(const pitch::SignalBuffer& signal,
                                   const pitch::PitchParams& base, platform::Reporting reporting,
                                   const AutoAnalysisSettings& s) {
  AutoAnalysis a;
  const int32_t rate = signal.sample_rate;
  a.analysed_rate = rate;
  a.told_rate = rate;
  a.f0_floor = base.f0_floor;
  a.f0_ceiling = base.f0_ceiling;
  a.unvoiced_bias = base.unvoiced_bias;
  // One box over the whole stage, from its first moment; each part fills the share of one bar it
  // takes of the time on a long recording: the survey's run, its held notes, the pass, the checks
  // after the pass.
  platform::StagedProgress stages(reporting, {0.38, 0.04, 0.5, 0.08}, pitch::kProgressCaption,
                                  pitch::kProgressText);

  // 1. The survey.
  PassPlan survey;
  survey.rate = std::min(s.survey_rate, rate);
  survey.told_rate = survey.rate / 2 >= 2000 ? survey.rate / 2 : survey.rate;
  {
    const F0Limits allowed = allowed_limits(survey.rate, s);
    survey.limits = {
        std::max(s.survey_floor, allowed.floor),
        std::min(s.survey_ceiling, std::floor(0.45f * static_cast<float>(survey.rate)))};
  }
  pitch::PitchParams survey_base = base;
  survey_base.frame_period = s.survey_frame_period;
  survey_base.max_candidates = s.survey_candidates;
  TrackerRun found;
  {
    ResampledSource source(signal, survey.rate, survey.told_rate);
    NoMessages quiet;
    found = run_tracker(source, told_params(survey_base, survey), {stages, quiet});
  }
  if (found.cancelled) {
    a.cancelled = true;
    return a;
  }
  if (!found.ok) found.output = pitch::TrackerOutput{};
  for (float& v : found.output.f0) v = in_true_hz(v, survey);
  // A held note of the survey is checked against its harmonics on the recording (a high note
  // alone can be read a twelfth or an octave low by the survey's long lag range).
  const pitch::AnalysisConstants survey_grid =
      pitch::derive_constants(told_params(survey_base, survey), survey.told_rate);
  const auto held_multiple = [&](int64_t first, int64_t end, float note) {
    std::vector<int64_t> positions;
    for (int64_t f : {first + (end - first) / 4, first + (3 * (end - first)) / 4}) {
      positions.push_back(
          static_cast<int64_t>(static_cast<double>(f) * survey_grid.step / survey.rate * rate) +
          rate / 200);
    }
    return harmonic_multiple(signal, positions, note, s);
  };
  const F0Range range =
      survey_range(found.output, s.survey_frame_period, s, held_multiple, &stages);
  if (stages.cancelled()) {
    a.cancelled = true;
    return a;
  }
  stages.end();
  a.voice_found = range.voiced > 0;
  a.range_low = range.low;
  a.range_high = range.high;
  const float snr = survey_snr_db(found.output, s.noise_quantile);

  // 2.-3. The pass and its limits.
  PassPlan plan;
  plan.rate = rate;
  plan.told_rate = rate;
  plan.limits = {base.f0_floor, base.f0_ceiling};
  if (a.voice_found) plan = plan_for_range(range, rate, base, s);
  a.f0_floor = plan.limits.floor;
  a.f0_ceiling = plan.limits.ceiling;
  a.analysed_rate = plan.rate;
  a.told_rate = plan.told_rate;
  a.resampled = plan.rate != rate;
  pitch::PitchParams params = told_params(base, plan);
  a.snr_db = snr;
  if (a.voice_found) params.unvoiced_bias = noise_unvoiced_bias(base.unvoiced_bias, snr, s);
  a.unvoiced_bias = params.unvoiced_bias;
  TrackerRun pass;
  {
    ResampledSource source(signal, plan.rate, plan.told_rate);
    pass = run_tracker(source, params, stages);
  }
  if (!pass.ok) {
    a.cancelled = pass.cancelled;
    return a;
  }
  for (float& v : pass.output.f0) v = in_true_hz(v, plan);

  // 4. The file's grid.
  pitch::PitchParams own = base;
  own.f0_floor = a.f0_floor;
  own.f0_ceiling = a.f0_ceiling;
  a.frame_count =
      pitch::frames_of_run(own, rate, signal.first_sample, signal.last_sample, signal.sample_count);
  const auto frames = static_cast<size_t>(a.frame_count);
  const pitch::AnalysisConstants own_grid = pitch::derive_constants(own, rate);
  const pitch::AnalysisConstants pass_grid = pitch::derive_constants(params, plan.told_rate);
  if (plan.rate == rate && plan.told_rate == rate) {
    a.f0 = std::move(pass.output.f0);
    a.voicing = std::move(pass.output.voicing);
    a.rms = std::move(pass.output.rms);
    a.peak = std::move(pass.output.peak);
    a.f0.resize(frames, 0.0f);
    a.voicing.resize(frames, 0.0f);
    a.rms.resize(frames, 0.0f);
    a.peak.resize(frames, 0.0f);
  } else {
    const std::vector<int32_t> map = nearest_frames(
        a.frame_count, own_grid.step, rate, pass.output.frame_count, pass_grid.step, plan.rate);
    a.f0.assign(frames, 0.0f);
    a.voicing.assign(frames, 0.0f);
    a.rms.assign(frames, 0.0f);
    a.peak.assign(frames, 0.0f);
    for (size_t f = 0; f < frames; ++f) {
      const int32_t g = map[f];
      if (g < 0) continue;
      const auto i = static_cast<size_t>(g);
      a.f0[f] = pass.output.f0[i];
      a.voicing[f] = pass.output.voicing[i];
      a.rms[f] = pass.output.rms[i];
      a.peak[f] = pass.output.peak[i];
    }
  }

  // 5. The octave check of each voiced stretch, on the recording itself, part by part: the
  // tracker can hold a note's period through the change to a note an octave above (whose
  // waveform repeats at that period too), and only the later part of such a stretch is then off.
  platform::PassProgress checks(stages, a.frame_count, 256);
  for (const auto& [first, last] : checked_parts(voiced_stretches(a.f0), s.octave_part_frames)) {
    if (!checks.keep_going(first)) {
      a.cancelled = true;
      return a;
    }
    if (last - first < 8) continue;  // glides and fragments: too short to tell
    std::vector<float> values(a.f0.begin() + first, a.f0.begin() + last);
    const float f0 = median_of(values);
    std::vector<int64_t> positions;
    const int32_t count = 2;
    for (int32_t k = 0; k < count; ++k) {
      const int32_t frame = first + (last - first) * (2 * k + 1) / (2 * count);
      positions.push_back(int64_t{frame} * own_grid.step + own_grid.corr_len / 2);
    }
    // Moved an octave, a stretch is looked at again: one read two octaves off moves twice.
    float factor = 1.0f;
    for (int moves = 0, last_verdict = 0; moves < s.octave_moves; ++moves) {
      const int verdict = octave_verdict(signal, positions, f0 * factor, s);
      if (verdict == 0 || verdict == -last_verdict) break;
      factor *= verdict > 0 ? 2.0f : 0.5f;
      last_verdict = verdict;
    }
    if (factor == 1.0f) continue;
    for (int32_t f = first; f < last; ++f) a.f0[static_cast<size_t>(f)] *= factor;
    ++a.octaves_moved;
  }

  // 6. Frame-to-frame jitter (a detuned chorus, a breathy voice: a 10 ms window reads such a note
  // up to half a semitone either way from one frame to the next) smoothed by a median.
  smooth_voiced_runs(a.f0, s.median_frames);

  // 7. Quiet frames.
  const auto radius = static_cast<int32_t>(s.phrase_seconds / own_grid.frame_seconds);
  a.quiet_frames_unvoiced = unvoice_quiet_frames(a.f0, a.voicing, a.rms, radius, s.quiet_db);

  // 8. Reverberation tails.
  a.tail_frames_unvoiced = unvoice_reverberant_tails(a.f0, a.voicing, a.rms, s);
  a.reason = describe(a, range, rate, base.unvoiced_bias);
  a.ok = true;
  return a;
}

}  // namespace tavlenor::automatic
