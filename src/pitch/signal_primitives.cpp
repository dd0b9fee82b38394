#include "pitch/signal_primitives.h"

#include <cmath>
#include <new>

#include "pitch/report.h"

namespace tavlenor::pitch {

namespace {

// Part of the window definition: not the full-precision 2 pi.
constexpr double window_two_pi = 6.2831854;

// The weights are computed in double and rounded once to float.
float window_weight(int type, int i, int n) {
  const double theta = (i + 0.5) * window_two_pi / n;
  switch (type) {
    case hamming:
      return static_cast<float>(0.54 - 0.46 * std::cos(theta));
    case hanning_fourth: {
      const auto h = static_cast<float>(0.5 * (1.0 - std::cos(theta)));
      return h * h * h * h;
    }
    default:
      return static_cast<float>(0.5 - 0.5 * std::cos(theta));
  }
}

}  // namespace

void autocorrelate(int n, const float* s, int p, float* r, float* rms) {
  float energy = 0;
  for (int i = 0; i < n; ++i) energy += s[i] * s[i];
  r[0] = 1;
  if (energy == 0) {
    *rms = 1;
    for (int k = 1; k <= p; ++k) r[k] = 0;
    return;
  }
  *rms = std::sqrt(energy / static_cast<float>(n));
  const float inverse = 1 / energy;
  for (int k = 1; k <= p; ++k) {
    float sum = 0;
    for (int j = 0; j < n - k; ++j) sum += s[j] * s[j + k];
    r[k] = inverse * sum;
  }
}

float noise_correction(float s) {
  if (s <= 1) return 1.0f;
  return static_cast<float>(1.0 / (1.0 + std::exp(std::log(10.0) * (-s / 20.0))));
}

void levinson_durbin(const float* r, float* k, float* a, int p, float* alpha) {
  float previous[max_lpc_order];
  float e = r[0];
  k[0] = -r[1] / e;
  a[0] = k[0];
  e = e * (1 - k[0] * k[0]);
  for (int i = 1; i < p; ++i) {
    float s = 0;
    for (int j = 0; j < i; ++j) s -= a[j] * r[i - j];
    k[i] = (s - r[i + 1]) / e;
    a[i] = k[i];
    for (int j = 0; j <= i; ++j) previous[j] = a[j];
    for (int j = 0; j < i; ++j) a[j] = a[j] + k[i] * previous[i - 1 - j];
    e = e * (1 - k[i] * k[i]);
  }
  *alpha = e;
}

void coef_autocorrelation(const float* a, float* b, float* c, int p) {
  float sum = 1;
  for (int j = 0; j < p; ++j) sum += a[j] * a[j];
  *c = sum;
  for (int i = 1; i <= p; ++i) {
    float s = a[i - 1];
    for (int j = 0; j < p - i; ++j) s += a[j] * a[j + i];
    b[i - 1] = 2 * s;
  }
}

float itakura_distance(int p, const float* b, float c, const float* r, float error) {
  float sum = c;
  for (int i = 0; i < p; ++i) sum += b[i] * r[i];
  return sum / error;
}

const float* SignalPrimitives::window_table(int type, int n) {
  std::vector<float>& table = tables_[type - 1];
  if (static_cast<int>(table.size()) != n) {
    table.resize(n);
    for (int i = 0; i < n; ++i) table[i] = window_weight(type, i, n);
  }
  return table.data();
}

int SignalPrimitives::window(const float* x, float* out, int n, float p, int type) {
  if (type < rectangular || type > hanning) {
    report(messages_, format_message("Unknown window type (%d) requested in window()", type));
    return 0;
  }
  if (type == rectangular) {
    if (p == 0) {
      for (int i = 0; i < n; ++i) out[i] = x[i];
    } else {
      for (int i = 0; i < n; ++i) out[i] = x[i + 1] - p * x[i];
    }
    return 1;
  }
  const float* w = window_table(type, n);
  if (p == 0) {
    for (int i = 0; i < n; ++i) out[i] = w[i] * x[i];
  } else {
    for (int i = 0; i < n; ++i) out[i] = w[i] * (x[i + 1] - p * x[i]);
  }
  return 1;
}

void SignalPrimitives::resize_scratch(std::vector<float>& scratch, int n, float fill,
                                      const char* message) {
  try {
    scratch.resize(n, fill);
  } catch (const std::bad_alloc&) {
    report(messages_, message);
    throw AnalysisAborted{};
  }
}

int SignalPrimitives::xget_window(float* out, int n, int type) {
  if (n > static_cast<int>(ones_.size())) {
    resize_scratch(ones_, n, 1.0f, "Allocation problems in xget_window()");
  }
  return window(ones_.data(), out, n, 0, type);
}

const float* SignalPrimitives::energy_weights(int n, int type) {
  if (n > static_cast<int>(energy_shape_.size())) {
    resize_scratch(energy_shape_, n, 0.0f, "Can't allocate scratch memory in wind_energy()");
  }
  // Keyed by type as well as length, so that a caller switching window types never gets the
  // previous type's weights.
  if (n != energy_length_ || type != energy_type_) {
    energy_length_ = 0;
    if (xget_window(energy_shape_.data(), n, type) == 0) return nullptr;
    energy_length_ = n;
    energy_type_ = type;
  }
  return energy_shape_.data();
}

float SignalPrimitives::wind_energy(const float* x, int n, int type) {
  const float* w = energy_weights(n, type);
  if (w == nullptr) return 0.0f;
  float sum = 0;
  for (int i = 0; i < n; ++i) {
    const float weighted = w[i] * x[i];
    sum += weighted * weighted;
  }
  return std::sqrt(sum / static_cast<float>(n));
}

float* SignalPrimitives::lpc_batch_scratch(int floats) {
  if (floats > static_cast<int>(lpc_batch_scratch_.size())) {
    resize_scratch(lpc_batch_scratch_, floats, 0.0f, "Can't allocate scratch memory in lpc()");
  }
  return lpc_batch_scratch_.data();
}

int SignalPrimitives::lpc(int p, float s, int n, const float* x, float* pred, float* ac, float* err,
                          float preemph, int type) {
  if (n < 1 || x == nullptr || p < 1 || p > max_lpc_order) return 0;
  if (n != static_cast<int>(lpc_scratch_.size())) {
    resize_scratch(lpc_scratch_, n, 0.0f, "Can't allocate scratch memory in lpc()");
  }
  float* scratch = lpc_scratch_.data();
  window(x, scratch, n, preemph, type);

  float r[max_lpc_order + 1];
  float rms;
  autocorrelate(n, scratch, p, r, &rms);
  if (s > 1) {
    const float f = noise_correction(s);
    for (int i = 1; i <= p; ++i) r[i] = f * r[i];
  }
  if (ac != nullptr) {
    for (int i = 0; i <= p; ++i) ac[i] = r[i];
  }
  float k[max_lpc_order];
  float a[max_lpc_order];
  float alpha;
  levinson_durbin(r, k, a, p, &alpha);
  if (pred != nullptr) {
    pred[0] = 1;
    for (int i = 0; i < p; ++i) pred[i + 1] = a[i];
  }
  if (err != nullptr) *err = alpha;
  return 1;
}

}  // namespace tavlenor::pitch
