#include "pitch/decimation.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "pitch/kernels.h"
#include "pitch/report.h"

namespace tavlenor::pitch {

namespace {

// 2 pi and pi rounded to 32-bit floats.
constexpr float two_pi_f = 6.2831855f;
constexpr float pi_f = 3.1415927f;

}  // namespace

int design_lowpass(float fc, int* length, float* h) {
  if (*length % 2 == 0) *length += 1;
  const int nf = *length;
  const int n = (nf + 1) / 2;
  h[0] = 2 * fc;
  for (int i = 1; i < n; ++i) {
    const float arg = two_pi_f * fc * static_cast<float>(i);
    h[i] = static_cast<float>(std::sin(double{arg})) / (pi_f * static_cast<float>(i));
  }
  // Hanning taper from the outside in: the centre tap keeps weight 1.
  for (int i = 0; i < n; ++i) {
    const float arg = (static_cast<float>(i) + 0.5f) * two_pi_f / static_cast<float>(nf);
    const auto weight = static_cast<float>(0.5 - 0.5 * std::cos(double{arg}));
    h[n - 1 - i] = h[n - 1 - i] * weight;
  }
  return 1;
}

int decimation_factor(double rate) {
  const auto d = static_cast<int>(rate / 2000);
  return d < 1 ? 1 : d;
}

void Decimator::do_fir(const float* x, int m, float* y, int* count, int history_index, int n,
                       const float* h, int d, int flags) {
  if (n > capacity_) {
    try {
      full_filter_.resize(2 * n + 2);
      history_.resize(n);
    } catch (const std::bad_alloc&) {
      report(messages_, "allocation problems in do_fir()");
      throw AnalysisAborted{};
    }
    capacity_ = n;
  }
  const int taps = 2 * n - 1;
  float* f = full_filter_.data();
  if (flags & fir_first_buffer) {
    for (int t = 0; t < n; ++t) f[t] = h[n - 1 - t];
    for (int t = 1; t < n; ++t) f[n - 1 + t] = h[t];
    std::fill(history_.begin(), history_.begin() + (n - 1), 0.0f);
  }
  if (d <= 1) return;

  // Output k sees the taps over z[k d .. k d + taps - 1], z being the history followed by the
  // buffer: exactly what a delay line shifted on by d samples per output holds. The run-out of
  // the last buffer shifts zeros in after the samples the regular outputs took in.
  const int regular = *count;
  const int extra = (flags & fir_last_buffer) ? (m - regular * d) / d : 0;
  const int outputs = regular + extra;
  const int taken_in = std::min(m, n + regular * d);
  const int length = std::max((outputs - 1) * d + taps, n - 1 + taken_in);

  // The d phases of z side by side, with room for the vector lanes past the last output.
  const int stride = (length + d - 1) / d + 2 * kernel_width;
  phases_.resize(static_cast<size_t>(stride) * d);
  split_phases(history_.data(), n - 1, x, taken_in, length, d, stride, phases_.data());
  polyphase_filter(f, taps, phases_.data(), stride, d, outputs, y);
  // Each sum moves half a unit away from zero; the value stays a float.
  for (int k = 0; k < outputs; ++k) y[k] = y[k] >= 0 ? y[k] + 0.5f : y[k] - 0.5f;
  *count = outputs;

  if (!(flags & fir_last_buffer)) {
    // The n - 1 samples before the next buffer's start. When the buffers advance by fewer samples
    // than that, the oldest of them precede this buffer and come from the previous history (read
    // ahead of where it is overwritten).
    for (int t = 0; t < n - 1; ++t) {
      const int source = history_index - n + 1 + t;
      history_[t] = source >= 0 ? x[source] : history_[source + n - 1];
    }
  }
}

int Decimator::downsamp(const float* x, float* y, int m, int* count, int history_index, int d,
                        int n, const float* h, int flags) {
  if (x == nullptr || y == nullptr) {
    report(messages_, "Bad signal(s) passed to downsamp()");
    return 0;
  }
  do_fir(x, m, y, count, history_index, n, h, d, flags);
  return 1;
}

const float* Decimator::downsample(const float* x, int m, int history_index, double rate,
                                   int* count, int d, bool first_buffer, bool last_buffer) {
  if (x == nullptr || m <= 0 || d <= 0 || *count == 0) {
    report(messages_, "Bad parameters passed to downsample()");
    return nullptr;
  }
  if (d == 1) return x;
  int flags = 0;
  if (first_buffer) {
    filter_length_ = static_cast<int>(0.005 * rate) | 1;
    std::vector<float>(m / d + 2 * filter_length_, 0.0f).swap(output_);
    half_filter_.assign(filter_length_ / 2 + 1, 0.0f);
    if (design_lowpass(0.5f / static_cast<float>(d), &filter_length_, half_filter_.data()) == 0) {
      report(messages_, "\nProblems computing interpolation filter");
      std::vector<float>().swap(output_);
      return nullptr;
    }
    half_length_ = filter_length_ / 2 + 1;
    flags = fir_first_buffer;
  } else if (last_buffer) {
    flags = fir_last_buffer;
  }
  if (downsamp(x, output_.data(), m, count, history_index, d, half_length_, half_filter_.data(),
               flags) == 0) {
    report(messages_, "Problems in downsamp() in downsample()");
    return nullptr;
  }
  return output_.data();
}

}  // namespace tavlenor::pitch
