#include "pitch/candidates.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "pitch/kernels.h"
#include "pitch/report.h"

namespace tavlenor::pitch {

namespace {

// Copies n samples minus the mean of the first `size` of them; returns the energy of those.
float remove_mean(const float* x, int size, int n, float* y) {
  float sum = 0;
  for (int i = 0; i < size; ++i) sum += x[i];
  const float mean = sum / static_cast<float>(size);
  for (int i = 0; i < n; ++i) y[i] = x[i] - mean;
  float energy = 0;
  for (int i = 0; i < size; ++i) energy += y[i] * y[i];
  return energy;
}

float dot(const float* a, const float* b, int n) {
  float s = 0;
  for (int j = 0; j < n; ++j) s += a[j] * b[j];
  return s;
}

double lagged_energy(const float* y, int size) {
  double e = 0;
  for (int i = 0; i < size; ++i) e += y[i] * y[i];
  return e;
}

}  // namespace

bool Correlator::reserve(std::vector<float>& scratch, int needed, const char* message,
                         const char* caption) {
  // Room for the lanes the vector sums read beyond the last lag.
  needed += kernel_width;
  if (static_cast<int>(scratch.size()) >= needed) return true;
  try {
    scratch.resize(needed);
  } catch (const std::bad_alloc&) {
    report(messages_, message, caption);
    return false;
  }
  return true;
}

void Correlator::crossf(const float* x, int size, int first_lag, int lag_count, int* best_lag,
                        float* best_value, float* correl) {
  const int total = size + first_lag + lag_count;
  if (!reserve(crossf_scratch_, total, "Allocation failure in crossf()", "get_f0")) {
    throw AnalysisAborted{};
  }
  float* y = crossf_scratch_.data();
  const float e_ref = remove_mean(x, size, total, y);
  if (e_ref <= 0) {
    *best_lag = 0;
    *best_value = 0;
    for (int k = 0; k < lag_count; ++k) correl[k] = 0;
    return;
  }
  sums_.resize(lag_count);
  dot_lags(y, y + first_lag, size, lag_count, sums_.data());
  // Each lag's energy first (each follows from the one before), then the normalized values,
  // which no longer wait on each other.
  lag_energies_.resize(lag_count);
  double e_lag = lagged_energy(y + first_lag, size);
  for (int k = 0; k < lag_count; ++k) {
    const float* lagged = y + first_lag + k;
    lag_energies_[k] = e_lag;
    e_lag = e_lag - lagged[0] * lagged[0] + lagged[size] * lagged[size];
    if (e_lag < 1) e_lag = 1;
  }
  const double ref_energy = e_ref;
  for (int k = 0; k < lag_count; ++k) {
    correl[k] = static_cast<float>(sums_[k] / std::sqrt(lag_energies_[k] * ref_energy));
  }
  float best = 0;
  int best_at = -1;
  for (int k = 0; k < lag_count; ++k) {
    if (correl[k] > best) {
      best = correl[k];
      best_at = first_lag + k;
    }
  }
  *best_lag = best_at;
  *best_value = best;
}

void Correlator::crossfi(const float* x, int size, int first_lag, int total_lags, int per_location,
                         int* best_lag, float* best_value, float* correl, const int32_t* locations,
                         int location_count) {
  crossfi(x, size, first_lag, total_lags, per_location, nullptr, best_lag, best_value, correl,
          locations, location_count);
}

void Correlator::crossfi(const float* x, int size, int first_lag, int total_lags, int per_location,
                         const ReferenceWindow* reference, int* best_lag, float* best_value,
                         float* correl, const int32_t* locations, int location_count) {
  const int total = size + first_lag + total_lags;
  if (!reserve(crossfi_scratch_, total, "Allocation failure in crossfi()", "")) {
    throw AnalysisAborted{};
  }
  float* y = crossfi_scratch_.data();
  float e_ref;
  if (reference != nullptr) {
    for (int i = 0; i < total; ++i) y[i] = x[i] - reference->mean;
    e_ref = reference->energy;
  } else {
    e_ref = remove_mean(x, size, total, y);
  }
  for (int k = 0; k < total_lags; ++k) correl[k] = 0;
  starts_.clear();
  ends_.clear();
  if (e_ref <= 0) {
    *best_lag = 0;
    *best_value = 0;
    return;
  }
  // The windows, each kept within the lag range: a window near the top stops at the last lag
  // rather than reading past it.
  const int last_lag = first_lag + total_lags - 1;
  for (int c = 0; c < location_count; ++c) {
    const int lo = std::max(locations[c] - per_location / 2, first_lag);
    const int hi = std::min(lo + per_location - 1, last_lag);
    if (lo > hi) continue;
    starts_.push_back(lo);
    ends_.push_back(hi);
  }
  const int windows = static_cast<int>(starts_.size());
  const int per = per_location;
  sums_.resize(static_cast<size_t>(windows) * per);
  energies_.resize(windows);
  if (per_location <= kernel_width) {
    dot_windows(y, y, size, starts_.data(), windows, per, sums_.data(), energies_.data());
  } else {
    for (int c = 0; c < windows; ++c) {
      for (int l = 0; l < per; ++l) sums_[c * per + l] = dot(y, y + starts_[c] + l, size);
      energies_[c] = lagged_energy(y + starts_[c], size);
    }
  }

  // As in crossf: the energies of every window's lags, the normalized values, then the values
  // in place, later windows rewriting the lags they share with earlier ones.
  lag_energies_.assign(sums_.size(), 1.0);
  for (int c = 0; c < windows; ++c) {
    double e_lag = energies_[c];
    for (int lag = starts_[c]; lag <= ends_[c]; ++lag) {
      const float* lagged = y + lag;
      if (e_lag < 1) e_lag = 1;
      lag_energies_[c * per + (lag - starts_[c])] = e_lag;
      e_lag = e_lag - lagged[0] * lagged[0] + lagged[size] * lagged[size];
    }
  }
  const double ref_energy = e_ref;
  normalized_.resize(sums_.size());
  for (size_t v = 0; v < sums_.size(); ++v) {
    normalized_[v] =
        static_cast<float>(sums_[v] / std::sqrt(lag_energies_[v] * ref_energy + 10000));
  }
  float best = 0;
  int best_at = -1;
  for (int c = 0; c < windows; ++c) {
    for (int lag = starts_[c]; lag <= ends_[c]; ++lag) {
      const float value = normalized_[c * per + (lag - starts_[c])];
      correl[lag - first_lag] = value;
      if (value > best) {
        best = value;
        best_at = lag;
      }
    }
  }
  *best_lag = best_at;
  *best_value = best;
}

void Correlator::prepare_references(const float* x, int step, int size, int frames) {
  references_.resize(frames);
  means_.resize(frames);
  reference_energies_.resize(frames);
  window_means_and_energies(x, step, size, frames, means_.data(), reference_energies_.data());
  for (int f = 0; f < frames; ++f) references_[f] = {means_[f], reference_energies_[f]};
}

namespace {

// Sorted, with overlapping or touching ranges made one.
void merge_ranges(std::vector<std::pair<int, int>>& ranges) {
  std::sort(ranges.begin(), ranges.end());
  size_t kept = 0;
  for (size_t c = 0; c < ranges.size(); ++c) {
    if (kept > 0 && ranges[c].first <= ranges[kept - 1].second + 1) {
      ranges[kept - 1].second = std::max(ranges[kept - 1].second, ranges[c].second);
    } else {
      ranges[kept++] = ranges[c];
    }
  }
  ranges.resize(kept);
}

}  // namespace

const std::vector<std::pair<int, int>>& Correlator::searched_ranges(int first_lag) {
  ranges_.clear();
  for (size_t c = 0; c < starts_.size(); ++c) {
    ranges_.emplace_back(starts_[c] - first_lag, ends_[c] - first_lag);
  }
  merge_ranges(ranges_);
  return ranges_;
}

namespace {

// The local maxima of correl[1 .. lag_count - 3] above threshold x best (lags from lowest_lag).
int peaks_of(const float* correl, float best, int lowest_lag, float* values, int32_t* lags,
             int lag_count, int capacity, float threshold) {
  const float clip = threshold * best;
  int count = 0;
  for (int j = 1; j < lag_count - 2 && count < capacity; ++j) {
    if (correl[j] > clip && correl[j] >= correl[j - 1] && correl[j] >= correl[j + 1]) {
      values[count] = correl[j];
      lags[count] = j + lowest_lag;
      ++count;
    }
  }
  return count;
}

}  // namespace

int pick_peaks(const FrameCorrelation& rec, float* values, int32_t* lags, int lag_count,
               int capacity, float threshold) {
  return peaks_of(rec.correlation.data(), rec.best_value, rec.lowest_lag, values, lags, lag_count,
                  capacity, threshold);
}

int pick_peaks_in(const FrameCorrelation& rec, float* values, int32_t* lags, int lag_count,
                  int capacity, float threshold, const std::vector<std::pair<int, int>>& ranges) {
  const float clip = threshold * rec.best_value;
  // Outside the ranges every value is 0, which is never above a clip of 0 or more.
  if (!(clip >= 0)) return pick_peaks(rec, values, lags, lag_count, capacity, threshold);
  const float* correl = rec.correlation.data();
  int count = 0;
  for (const auto& [lo, hi] : ranges) {
    const int from = std::max(lo, 1);
    const int to = std::min(hi, lag_count - 3);
    for (int j = from; j <= to && count < capacity; ++j) {
      if (correl[j] > clip && correl[j] >= correl[j - 1] && correl[j] >= correl[j + 1]) {
        values[count] = correl[j];
        lags[count] = j + rec.lowest_lag;
        ++count;
      }
    }
  }
  return count;
}

PeakVertex interpolate_peak(float y0, float y1, float y2) {
  const float a = (y0 - y2) / 2 + (y2 - y1);
  if (std::fabs(a) > 0.000001f) {
    const float offset = (y0 - y2) / (4 * a);
    return {offset, y1 - a * (offset * offset)};
  }
  return {0, y1};
}

int full_rate_lag(int coarse_lag, int d, float offset) {
  return coarse_lag * d + static_cast<int>(static_cast<float>(d) * offset + 0.5f);
}

int rank_and_cut(float* values, int32_t* lags, int count, int keep) {
  for (int p = 0; p < keep; ++p) {
    for (int k = count - 1; k > p; --k) {
      if (values[k - 1] < values[k]) {
        std::swap(values[k - 1], values[k]);
        std::swap(lags[k - 1], lags[k]);
      }
    }
  }
  return std::min(count, keep);
}

namespace {

// The full-rate lags of the peaks of a frame's coarse values (lowest lag coarse_first), with
// their lag-weighted values, ranked and cut as the search keeps them. Returns their count.
int coarse_locations(const float* correl, float best, int coarse_first, int coarse_lags,
                     const CandidateGeometry& g, const PitchParams& params, float* values,
                     int32_t* lags) {
  const int d = g.decimation;
  const float w = params.lag_penalty / static_cast<float>(g.lag_count);
  int count = peaks_of(correl, best, coarse_first, values, lags, coarse_lags, g.peak_capacity,
                       params.peak_threshold);
  for (int j = 0; j < count; ++j) {
    const int at = lags[j] - coarse_first;
    const PeakVertex v = interpolate_peak(correl[at - 1], correl[at], correl[at + 1]);
    const int lag = full_rate_lag(lags[j], d, v.offset);
    lags[j] = lag;
    values[j] = (1 - static_cast<float>(lag) * w) * v.value;
  }
  if (count >= params.max_candidates) {
    count = rank_and_cut(values, lags, count, params.max_candidates - 1);
  }
  return count;
}

CoarseGeometry coarse_geometry(const CandidateGeometry& g) {
  // Without decimation the range stops at the top lag instead of one beyond it.
  const int d = g.decimation;
  CoarseGeometry c;
  c.size = g.corr_len / d + 1;
  c.first_lag = std::max(g.min_lag / d, 1);
  c.lags = std::min(g.lag_count / d + 1, g.lag_count);
  return c;
}

// Makes v hold n elements; after the message, aborts the analysis when it cannot grow.
template <typename T>
void grow(std::vector<T>& v, size_t n, platform::MessageSink& messages) {
  if (v.size() >= n) return;
  try {
    v.resize(n);
  } catch (const std::bad_alloc&) {
    report(messages, "Allocation failure in crossfi()", "");
    throw AnalysisAborted{};
  }
}

}  // namespace

FrameCandidateResult find_candidates(Correlator& correlator, const float* full,
                                     const float* decimated, int i, const CandidateGeometry& g,
                                     FrameCorrelation& rec, float* peak_values, int32_t* peak_lags,
                                     const PitchParams& params, const ReferenceWindow* reference) {
  const int keep = params.max_candidates - 1;
  int best_lag;
  float best_value;

  // Coarse pass.
  const CoarseGeometry coarse = coarse_geometry(g);
  float* correl = rec.correlation.data();
  correlator.crossf(decimated + (i * g.step) / g.decimation, coarse.size, coarse.first_lag,
                    coarse.lags, &best_lag, &best_value, correl);
  int count = coarse_locations(correl, best_value, coarse.first_lag, coarse.lags, g, params,
                               peak_values, peak_lags);

  // Fine pass at the full rate around the coarse candidates.
  correlator.crossfi(full + i * g.step, g.corr_len, g.min_lag, g.lag_count, fine_lags, reference,
                     &best_lag, &best_value, correl, peak_lags, count);
  rec.best_value = best_value;
  rec.lowest_lag = static_cast<int16_t>(g.min_lag);

  // Only the lags around the candidates hold values: the peaks are looked for there alone.
  count = pick_peaks_in(rec, peak_values, peak_lags, g.lag_count, g.peak_capacity,
                        params.peak_threshold, correlator.searched_ranges(g.min_lag));
  if (count >= params.max_candidates) count = rank_and_cut(peak_values, peak_lags, count, keep);
  return {count, best_value};
}

int Correlator::search_frames(const float* full, const float* decimated, int first, int frames,
                              const CandidateGeometry& g, const PitchParams& params,
                              FrameCorrelation* const* correlations, FrameCandidateResult* results,
                              float* values, int32_t* lags, int stride) {
  const CoarseGeometry coarse = coarse_geometry(g);
  grow(
      kernel_scratch_,
      static_cast<size_t>(std::max(coarse_scratch_floats(coarse), fine_scratch_floats(g.corr_len))),
      messages_);
  grow(coarse_values_, static_cast<size_t>(frames) * coarse.lags, messages_);
  grow(coarse_best_, static_cast<size_t>(frames), messages_);
  grow(peak_values_, static_cast<size_t>(g.peak_capacity), messages_);
  grow(peak_lags_, static_cast<size_t>(g.peak_capacity), messages_);
  prepare_references(full + first * g.step, g.step, g.corr_len, frames);

  // The coarse pass, frames side by side.
  for (int f0 = 0; f0 < frames; f0 += coarse_frames_max) {
    const int n = std::min(coarse_frames_max, frames - f0);
    const float* rows[coarse_frames_max];
    for (int l = 0; l < n; ++l) rows[l] = decimated + ((first + f0 + l) * g.step) / g.decimation;
    coarse_correlations(coarse, rows, n, kernel_scratch_.data(),
                        coarse_values_.data() + static_cast<size_t>(f0) * coarse.lags,
                        coarse_best_.data() + f0);
  }

  // Each frame's windows of full-rate lags around its coarse candidates, kept within the lag
  // range; none when its reference window is silent.
  const int length = g.corr_len + g.min_lag + g.lag_count;
  const int last_lag = g.min_lag + g.lag_count - 1;
  windows_.clear();
  window_ends_.clear();
  frame_windows_.assign(1, 0);
  for (int f = 0; f < frames; ++f) {
    const int count = coarse_locations(coarse_values_.data() + static_cast<size_t>(f) * coarse.lags,
                                       coarse_best_[f], coarse.first_lag, coarse.lags, g, params,
                                       peak_values_.data(), peak_lags_.data());
    const ReferenceWindow& reference = references_[f];
    if (reference.energy > 0) {
      for (int c = 0; c < count; ++c) {
        const int lo = std::max(peak_lags_[c] - fine_lags / 2, g.min_lag);
        const int hi = std::min(lo + fine_lags - 1, last_lag);
        if (lo > hi) continue;
        windows_.push_back(
            {full + (first + f) * g.step, length, lo, reference.mean, reference.energy});
        window_ends_.push_back(hi);
      }
    }
    frame_windows_.push_back(static_cast<int>(windows_.size()));
  }

  // The full-rate pass, windows side by side.
  const int windows = static_cast<int>(windows_.size());
  grow(window_values_, static_cast<size_t>(windows) * kernel_width, messages_);
  for (int w0 = 0; w0 < windows; w0 += kernel_width) {
    fine_correlations(g.corr_len, windows_.data() + w0, std::min(kernel_width, windows - w0),
                      kernel_scratch_.data(),
                      window_values_.data() + static_cast<size_t>(w0) * kernel_width);
  }

  // Each frame's values in place, later windows rewriting the lags they share with earlier
  // ones, and the peaks among them.
  const int keep = params.max_candidates - 1;
  for (int f = 0; f < frames; ++f) {
    FrameCorrelation& rec = *correlations[f];
    float* correl = rec.correlation.data();
    std::fill(correl, correl + g.lag_count, 0.0f);
    float best = 0;
    ranges_.clear();
    for (int c = frame_windows_[f]; c < frame_windows_[f + 1]; ++c) {
      const int lo = windows_[c].start;
      const float* window = window_values_.data() + static_cast<size_t>(c) * kernel_width;
      for (int lag = lo; lag <= window_ends_[c]; ++lag) {
        const float value = window[lag - lo];
        correl[lag - g.min_lag] = value;
        if (value > best) best = value;
      }
      ranges_.emplace_back(lo - g.min_lag, window_ends_[c] - g.min_lag);
    }
    merge_ranges(ranges_);
    rec.best_value = best;
    rec.lowest_lag = static_cast<int16_t>(g.min_lag);
    int count = pick_peaks_in(rec, peak_values_.data(), peak_lags_.data(), g.lag_count,
                              g.peak_capacity, params.peak_threshold, ranges_);
    if (count >= params.max_candidates) {
      count = rank_and_cut(peak_values_.data(), peak_lags_.data(), count, keep);
    }
    std::copy(peak_values_.begin(), peak_values_.begin() + count,
              values + static_cast<size_t>(f) * stride);
    std::copy(peak_lags_.begin(), peak_lags_.begin() + count,
              lags + static_cast<size_t>(f) * stride);
    results[f] = {count, best};
  }
  return windows;
}

}  // namespace tavlenor::pitch
