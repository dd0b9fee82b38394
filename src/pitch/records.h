#pragma once
// The pitch tracker's parameter, input and output records, and the analysis constants every
// analysis derives from the parameters and the sample rate.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace tavlenor::pitch {

// An allocator whose vectors leave new elements uninitialised on resize (value-initialisation
// becomes default-initialisation): a loader that fills the whole buffer itself then writes each
// page once instead of clearing it first.
template <typename T>
struct UninitialisedAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UninitialisedAllocator<U>;
  };
  UninitialisedAllocator() = default;
  template <typename U>
  UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}
  template <typename U, typename... Args>
  void construct(U* at, Args&&... args) {
    if constexpr (sizeof...(Args) == 0) {
      ::new (static_cast<void*>(at)) U;
    } else {
      ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
  }
};

// Tracker parameters. The defaults are float constants: every product with the sample rate uses
// the 32-bit value (0.01f is 0.009999999776482582).
struct PitchParams {
  float peak_threshold = 0.3f;
  float lag_penalty = 0.3f;
  float jump_penalty = 0.02f;
  float voicing_cost = 0.005f;
  float voicing_level_weight = 0.5f;
  float voicing_spectrum_weight = 0.5f;
  float unvoiced_bias = 0.0f;
  float octave_cost = 0.35f;
  float f0_floor = 100.0f;
  float f0_ceiling = 800.0f;
  float frame_period = 0.01f;
  float corr_window = 0.01f;
  int32_t max_candidates = 20;
};

// The samples handed to the tracker, on the integer scale of the recording. A recording's loader
// keeps them as 16-bit whole numbers (`whole_samples`, half the memory of floats; every coding the
// loader reads lands on that scale), or, where the file's bytes already are those numbers, leaves
// them in a read-only mapping of the file (`mapped_samples`, kept alive by `mapping`, which the
// copies of the buffer share); computed signals (resampled copies, synthetic test signals) keep
// floats in `samples`. The tracker reads any of them through read_signal, and the conversion of a
// 16-bit value to float is exact, so every form gives the same analysis.
struct SignalBuffer {
  int32_t sample_rate = 0;
  int32_t first_sample = 0;
  int32_t last_sample = 0;
  int32_t sample_count = 0;
  std::vector<float> samples;
  std::vector<int16_t, UninitialisedAllocator<int16_t>> whole_samples;
  const int16_t* mapped_samples = nullptr;
  size_t mapped_count = 0;
  std::shared_ptr<const void> mapping;

  // The 16-bit samples of either kind, null (and 0) when there are none.
  const int16_t* whole_data() const {
    if (mapped_samples != nullptr) return mapped_samples;
    return whole_samples.empty() ? nullptr : whole_samples.data();
  }
  size_t whole_count() const {
    return mapped_samples != nullptr ? mapped_count : whole_samples.size();
  }
  // The samples really stored (of either form), at most sample_count.
  int64_t held() const {
    const size_t stored = whole_data() == nullptr ? samples.size() : whole_count();
    return std::min<int64_t>(sample_count, static_cast<int64_t>(stored));
  }
  // Sample `i`, 0 <= i < held().
  float sample(int64_t i) const {
    const auto at = static_cast<size_t>(i);
    const int16_t* whole = whole_data();
    return whole == nullptr ? samples[at] : static_cast<float>(whole[at]);
  }
};

// The tracker's result: one entry per 10 ms frame in each array.
struct TrackerOutput {
  int32_t frame_count = 0;     // frames written so far; never reset
  std::vector<float> f0;       // Hz, 0 for an unvoiced frame
  std::vector<float> voicing;  // 1 voiced, 0 unvoiced
  std::vector<float> rms;
  std::vector<float> peak;
};

// Rounding to the nearest integer with halves away from zero, as the tracker uses it.
int32_t round_away(double x);

// Values derived at the start of every analysis (16 kHz figures with the defaults in brackets).
struct AnalysisConstants {
  int32_t step = 0;                 // frame step in samples [160]
  int32_t corr_len = 0;             // correlation window in samples [160]
  float frame_seconds = 0;          // step / rate [0.01]
  int32_t min_lag = 0;              // [20]
  int32_t max_lag = 0;              // [160]
  int32_t lag_count = 0;            // [141]
  int32_t frame_span = 0;           // corr_len + max_lag + 1 [321]
  int16_t peak_capacity = 0;        // lag_count / 2 + 2 [72]
  float log_two = 0;                // [0.6931472]
  int32_t backtrack_min = 0;        // [50]
  int32_t backtrack_max = 0;        // [100]
  float lag_slope = 0;              // lag_penalty / max_lag [0.001875]
  float jump_weight = 0;            // jump_penalty / frame_seconds [2.0]
  int32_t frames_per_buffer = 0;    // B [18]
  int32_t filter_margin = 0;        // [40]
  int32_t stationarity_extent = 0;  // [400]
  int32_t overlap = 0;              // [440]
  int32_t buffer_size = 0;          // S = B * step + overlap [3320]
  int32_t advance = 0;              // A = B * step [2880]
  int32_t ring_size = 0;            // [150]
  int32_t memory_depth = 0;         // [2]
};

AnalysisConstants derive_constants(const PitchParams& params, double rate);

// The parameter check made before every analysis; it changes nothing.
bool check_params(const PitchParams& params, double rate);

}  // namespace tavlenor::pitch
