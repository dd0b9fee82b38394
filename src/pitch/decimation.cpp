#include "pitch/decimation.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "pitch/report.h"

namespace tavlenor::pitch {

namespace {

// 2 pi and pi rounded to 32-bit floats.
constexpr float two_pi_f = 6.2831855f;
constexpr float pi_f = 3.1415927f;

// One output of the filter: the taps times the delay line, summed in index order, then moved half
// a unit away from zero (the value stays a float).
float filter_output(const float* f, const float* delay, int taps) {
  float sum = 0;
  for (int t = 0; t < taps; ++t) sum += f[t] * delay[t];
  return sum >= 0 ? sum + 0.5f : sum - 0.5f;
}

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
                       const float* h, int /*invert*/, int d, int flags) {
  if (n > capacity_) {
    try {
      full_filter_.resize(2 * n + 2);
      delay_.resize(2 * n + 2);
      history_.resize(n);
    } catch (const std::bad_alloc&) {
      report(dialogs_, "allocation problems in do_fir()");
      throw AnalysisAborted{};
    }
    capacity_ = n;
  }
  const int taps = 2 * n - 1;
  float* delay = delay_.data();
  float* f = full_filter_.data();
  const float* in = x;
  for (int t = 0; t < n; ++t) delay[n - 1 + t] = *in++;
  if (flags & fir_first_buffer) {
    for (int t = 0; t < n; ++t) f[t] = h[n - 1 - t];
    for (int t = 1; t < n; ++t) f[n - 1 + t] = h[t];
    for (int t = 0; t < n - 1; ++t) delay[t] = history_[t] = 0;
  } else {
    for (int t = 0; t < n - 1; ++t) delay[t] = history_[t];
  }
  if (d <= 1) return;

  for (int k = 0; k < *count; ++k) {
    y[k] = filter_output(f, delay, taps);
    for (int t = 0; t < taps - d; ++t) delay[t] = delay[t + d];
    for (int t = taps - d; t < taps; ++t) delay[t] = *in++;
  }
  if (flags & fir_last_buffer) {
    // Run the filter out over zeros so that the end of the signal is decimated too.
    const int extra = (m - *count * d) / d;
    for (int k = 0; k < extra; ++k) {
      y[*count + k] = filter_output(f, delay, taps);
      for (int t = 0; t < taps - d; ++t) delay[t] = delay[t + d];
      for (int t = taps - d; t < taps; ++t) delay[t] = 0;
    }
    *count += extra;
  } else {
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
    // Standard output carries the command-line tool's data, so this goes to the error stream.
    std::fprintf(stderr, "Bad signal(s) passed to downsamp()\n");
    return 0;
  }
  do_fir(x, m, y, count, history_index, n, h, 0, d, flags);
  return 1;
}

const float* Decimator::downsample(const float* x, int m, int history_index, double rate,
                                   int* count, int d, bool first_buffer, bool last_buffer) {
  if (x == nullptr || m <= 0 || d <= 0 || *count == 0) {
    report(dialogs_, "Bad parameters passed to downsample()");
    return nullptr;
  }
  if (d == 1) return x;
  int flags = 0;
  if (first_buffer) {
    filter_length_ = static_cast<int>(0.005 * rate) | 1;
    std::vector<float>(m / d + 2 * filter_length_, 0.0f).swap(output_);
    half_filter_.assign(filter_length_ / 2 + 1, 0.0f);
    if (design_lowpass(0.5f / static_cast<float>(d), &filter_length_, half_filter_.data()) == 0) {
      report(dialogs_, "\nProblems computing interpolation filter");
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
    report(dialogs_, "Problems in downsamp() in downsample()");
    return nullptr;
  }
  return output_.data();
}

}  // namespace tavlenor::pitch
