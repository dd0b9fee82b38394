#pragma once
// The decimated copy of the signal that the coarse candidate search runs on: a linear-phase
// low-pass filter designed once per analysis and a streaming decimating FIR filter whose history
// is carried from one buffer to the next, so that the decimated signal has no seams.

#include <vector>

#include "platform/progress.h"

namespace tavlenor::pitch {

// Flags of do_fir.
inline constexpr int fir_first_buffer = 1;
inline constexpr int fir_last_buffer = 2;

// Windowed-sinc half filter with cut-off fc (cycles per sample): *length is made odd, h[0] is
// the centre tap and h[k] the tap k samples from it, for k < (*length + 1) / 2. h must hold that
// many values. Returns 1.
int design_lowpass(float fc, int* length, float* h);

// The decimation factor of a rate: trunc(rate / 2000), and 1 (no decimation) below 4000 Hz.
int decimation_factor(double rate);

class Decimator {
 public:
  explicit Decimator(platform::MessageSink& messages) : messages_(messages) {}

  // Filters m samples of x into *count outputs, every d-th input sample, output k centred on
  // x[k * d]. history_index is where the next buffer starts; the n - 1 samples before it are kept
  // for that buffer. With fir_last_buffer the filter runs out over zeros and *count grows.
  void do_fir(const float* x, int m, float* y, int* count, int history_index, int n, const float* h,
              int d, int flags);

  // do_fir with its arguments checked: 1 when it ran.
  int downsamp(const float* x, float* y, int m, int* count, int history_index, int d, int n,
               const float* h, int flags);

  // The decimated copy of a buffer of m samples (the buffer itself when d is 1), or null after a
  // message. *count outputs are asked for; the last buffer adds the run-out.
  const float* downsample(const float* x, int m, int history_index, double rate, int* count, int d,
                          bool first_buffer, bool last_buffer);

  // The designed filter: its length and the n values of its half (centre first).
  int filter_length() const { return filter_length_; }
  const std::vector<float>& half_filter() const { return half_filter_; }

 private:
  platform::MessageSink& messages_;
  int filter_length_ = 0;
  int half_length_ = 0;
  std::vector<float> half_filter_;
  std::vector<float> output_;
  std::vector<float> full_filter_;
  std::vector<float> phases_;  // the history followed by the buffer, split into its d phases
  std::vector<float> history_;
  int capacity_ = 0;
};

}  // namespace tavlenor::pitch
