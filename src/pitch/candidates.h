#pragma once
// Period candidates of a frame: normalized cross-correlation on the decimated signal over the
// whole lag range, its local maxima mapped back to full-rate lags, then the full-rate correlation
// over seven lags around each of them, and the local maxima of that.

#include <cstdint>
#include <utility>
#include <vector>

#include "pitch/kernels.h"
#include "pitch/records.h"
#include "platform/progress.h"

namespace tavlenor::pitch {

struct CandidateGeometry;
struct FrameCandidateResult;

// The correlation values of one frame, per lag from lowest_lag on.
struct FrameCorrelation {
  float best_value = 0;    // the largest value of the last pass (0 when none exceeded 0)
  int16_t lowest_lag = 0;  // lag of correlation[0]
  std::vector<float> correlation;
};

// The mean and energy of a frame's full-rate reference window, as crossfi computes them.
struct ReferenceWindow {
  float mean = 0;
  float energy = 0;
};

// The scratch arrays of the two correlation routines, grown to the largest size asked for.
class Correlator {
 public:
  explicit Correlator(platform::MessageSink& messages) : messages_(messages) {}

  // Correlation of the `size` samples at x with the windows at lags first_lag .. first_lag +
  // lag_count - 1, the reference mean removed; reads size + first_lag + lag_count samples.
  void crossf(const float* x, int size, int first_lag, int lag_count, int* best_lag,
              float* best_value, float* correl);

  // The same at `per_location` lags around each of the given lags only (the others stay 0), with
  // a damping term for weak frames. Windows are kept within first_lag .. first_lag + total_lags
  // - 1; neighbouring windows may share lags, later ones rewriting them.
  void crossfi(const float* x, int size, int first_lag, int total_lags, int per_location,
               int* best_lag, float* best_value, float* correl, const int32_t* locations,
               int location_count);
  // The same with the reference window's mean and energy given (null: computed here).
  void crossfi(const float* x, int size, int first_lag, int total_lags, int per_location,
               const ReferenceWindow* reference, int* best_lag, float* best_value, float* correl,
               const int32_t* locations, int location_count);

  // The reference windows of `frames` frames `step` samples apart from x, `size` samples each,
  // computed together (the sums of one frame do not wait on each other's): references()[f].
  void prepare_references(const float* x, int step, int size, int frames);
  const ReferenceWindow* references() const { return references_.data(); }

  // The lags the last crossfi filled, as ranges of correlation indices (lag - first_lag), in
  // increasing order, overlapping windows merged.
  const std::vector<std::pair<int, int>>& searched_ranges(int first_lag);
  // How many windows of lags the last crossfi searched.
  int searched_windows() const { return static_cast<int>(starts_.size()); }

  // Both passes of the candidate search for `frames` frames of a buffer from frame `first` on,
  // all at once: for each frame f what find_candidates gives for it, its correlation in
  // *correlations[f], its result in results[f] and its candidates in values and lags from
  // f * stride on (stride >= params.max_candidates). Returns how many full-rate windows of lags
  // it searched.
  int search_frames(const float* full, const float* decimated, int first, int frames,
                    const CandidateGeometry& g, const PitchParams& params,
                    FrameCorrelation* const* correlations, FrameCandidateResult* results,
                    float* values, int32_t* lags, int stride);

 private:
  // Makes `scratch` hold `needed` floats; false after the message when it cannot grow.
  bool reserve(std::vector<float>& scratch, int needed, const char* message, const char* caption);

  platform::MessageSink& messages_;
  std::vector<float> crossf_scratch_;
  std::vector<float> crossfi_scratch_;
  std::vector<float> sums_;
  std::vector<double> energies_;
  std::vector<double> lag_energies_;
  std::vector<float> normalized_;
  std::vector<int> starts_;
  std::vector<int> ends_;
  std::vector<ReferenceWindow> references_;
  std::vector<float> means_;
  std::vector<float> reference_energies_;
  std::vector<std::pair<int, int>> ranges_;
  // The search of many frames: the coarse values and bests, the candidates of one frame, the
  // full-rate windows (with the frame each belongs to and its last lag) and their values.
  std::vector<float> kernel_scratch_;
  std::vector<float> coarse_values_;
  std::vector<float> coarse_best_;
  std::vector<float> peak_values_;
  std::vector<int32_t> peak_lags_;
  std::vector<FineWindow> windows_;
  std::vector<int> window_ends_;
  std::vector<int> frame_windows_;  // frame f's windows: frame_windows_[f] .. [f + 1] - 1
  std::vector<float> window_values_;
};

// Local maxima of rec.correlation[1 .. lag_count - 3] above threshold × rec.best_value (equal
// neighbours count as peaks): at most `capacity` of them, lowest lags first. Returns the count.
int pick_peaks(const FrameCorrelation& rec, float* values, int32_t* lags, int lag_count,
               int capacity, float threshold);

// The same when only the given ranges of correlation indices (increasing, disjoint) can hold
// values other than 0: gives what pick_peaks gives, looking at those lags alone.
int pick_peaks_in(const FrameCorrelation& rec, float* values, int32_t* lags, int lag_count,
                  int capacity, float threshold, const std::vector<std::pair<int, int>>& ranges);

struct PeakVertex {
  float offset = 0;  // from the middle point, in samples
  float value = 0;
};

// The vertex of the parabola through (-1, y0), (0, y1), (1, y2).
PeakVertex interpolate_peak(float y0, float y1, float y2);

// The full-rate lag of a coarse peak at decimated lag `coarse_lag` whose vertex lies `offset`
// decimated lags away: the offset is scaled and truncated toward zero after adding a half.
int full_rate_lag(int coarse_lag, int d, float offset);

// Keeps the keep largest values (with their lags) in descending order, equal values in their
// order; returns the new count.
int rank_and_cut(float* values, int32_t* lags, int count, int keep);

// What the search needs of the analysis constants.
struct CandidateGeometry {
  int step = 0;
  int corr_len = 0;
  int decimation = 1;
  int min_lag = 0;
  int lag_count = 0;
  int peak_capacity = 0;
};

struct FrameCandidateResult {
  int count = 0;         // voiced candidates in peak_values / peak_lags
  float best_value = 0;  // best value of the full-rate pass
};

// Both passes for frame i of a buffer (full-rate samples from i × step, decimated values from
// trunc(i × step / d)); rec ends up holding the full-rate correlation. `reference`, when given,
// is the frame's reference window prepared by the correlator.
FrameCandidateResult find_candidates(Correlator& correlator, const float* full,
                                     const float* decimated, int i, const CandidateGeometry& g,
                                     FrameCorrelation& rec, float* peak_values, int32_t* peak_lags,
                                     const PitchParams& params,
                                     const ReferenceWindow* reference = nullptr);

}  // namespace tavlenor::pitch
