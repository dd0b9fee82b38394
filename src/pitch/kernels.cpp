#include "pitch/kernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The AVX2 and default versions are chosen by a resolver that runs while the program is being
// loaded; under the thread sanitizer that is before its runtime exists, so such builds keep one.
// Windows programs have no such resolver: they keep the default version.
#if defined(__SANITIZE_THREAD__) || defined(_WIN32)
#define TAVLENOR_VECTOR_CLONES
#else
#define TAVLENOR_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#endif

namespace tavlenor::pitch {

namespace {

// Eight floats; arithmetic on them works lane by lane with the rounding of the scalar operations
// (and without fused multiply-adds: the library is built with -ffp-contract=off).
typedef float Lanes __attribute__((vector_size(32)));
constexpr int width = kernel_width;

[[gnu::always_inline]] inline Lanes load(const float* p) {
  Lanes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

[[gnu::always_inline]] inline void store(float* p, Lanes v) { std::memcpy(p, &v, sizeof v); }

[[gnu::always_inline]] inline Lanes broadcast(float x) { return Lanes{} + x; }

// G vectors of lags at once, so that independent accumulators keep the adder busy.
template <int G>
[[gnu::always_inline]] inline void dot_block(const float* a, const float* b, int size, float* out) {
  Lanes acc[G] = {};
  for (int j = 0; j < size; ++j) {
    const Lanes x = broadcast(a[j]);
#pragma GCC unroll 4
    for (int g = 0; g < G; ++g) acc[g] += x * load(b + j + g * width);
  }
  for (int g = 0; g < G; ++g) store(out + g * width, acc[g]);
}

template <int G>
[[gnu::always_inline]] inline void polyphase_block(const float* f, int taps, const float* phases,
                                                   int stride, int d, int k, float* out) {
  Lanes acc[G] = {};
  int q = 0;
  int r = 0;
  for (int t = 0; t < taps; ++t) {
    const Lanes x = broadcast(f[t]);
    const float* row = phases + r * stride + k + q;
#pragma GCC unroll 4
    for (int g = 0; g < G; ++g) acc[g] += x * load(row + g * width);
    if (++r == d) {
      r = 0;
      ++q;
    }
  }
  for (int g = 0; g < G; ++g) store(out + g * width, acc[g]);
}

}  // namespace

TAVLENOR_VECTOR_CLONES void dot_lags(const float* a, const float* b,
                                                                int size, int lags, float* out) {
  int l = 0;
  for (; l + 4 * width <= lags; l += 4 * width) dot_block<4>(a, b + l, size, out + l);
  for (; l + 2 * width <= lags; l += 2 * width) dot_block<2>(a, b + l, size, out + l);
  for (; l + width <= lags; l += width) dot_block<1>(a, b + l, size, out + l);
  if (l < lags) {
    float rest[width];
    dot_block<1>(a, b + l, size, rest);
    std::copy(rest, rest + (lags - l), out + l);
  }
}

TAVLENOR_VECTOR_CLONES void dot_windows(const float* a, const float* b,
                                                                   int size, const int* starts,
                                                                   int count, int per, float* out) {
  int c = 0;
  // Four windows at a time.
  for (; c + 4 <= count; c += 4) {
    const float* w0 = b + starts[c];
    const float* w1 = b + starts[c + 1];
    const float* w2 = b + starts[c + 2];
    const float* w3 = b + starts[c + 3];
    Lanes a0 = {}, a1 = {}, a2 = {}, a3 = {};
    for (int j = 0; j < size; ++j) {
      const Lanes x = broadcast(a[j]);
      a0 += x * load(w0 + j);
      a1 += x * load(w1 + j);
      a2 += x * load(w2 + j);
      a3 += x * load(w3 + j);
    }
    float lanes[4][width];
    store(lanes[0], a0);
    store(lanes[1], a1);
    store(lanes[2], a2);
    store(lanes[3], a3);
    for (int i = 0; i < 4; ++i) std::copy(lanes[i], lanes[i] + per, out + (c + i) * per);
  }
  for (; c < count; ++c) {
    float lanes[width];
    dot_block<1>(a, b + starts[c], size, lanes);
    std::copy(lanes, lanes + per, out + c * per);
  }
}

TAVLENOR_VECTOR_CLONES void polyphase_filter(const float* f, int taps,
                                                                        const float* phases,
                                                                        int stride, int d,
                                                                        int count, float* out) {
  int k = 0;
  for (; k + 4 * width <= count; k += 4 * width) {
    polyphase_block<4>(f, taps, phases, stride, d, k, out + k);
  }
  for (; k + width <= count; k += width) polyphase_block<1>(f, taps, phases, stride, d, k, out + k);
  if (k < count) {
    float rest[width];
    polyphase_block<1>(f, taps, phases, stride, d, k, rest);
    std::copy(rest, rest + (count - k), out + k);
  }
}

namespace {

// Lane l holds windows[l][i] (the last window repeated in unused lanes).
[[gnu::always_inline]] inline Lanes gather(const float* const* windows, int count, int i) {
  Lanes v;
  for (int l = 0; l < width; ++l) v[l] = windows[std::min(l, count - 1)][i];
  return v;
}

}  // namespace

TAVLENOR_VECTOR_CLONES void analyse_windows(const WindowLpcSpec& spec,
                                                                       const float* const* windows,
                                                                       int count, float* scratch,
                                                                       WindowLpc* out) {
  const int n = spec.n;
  const int w = spec.w;
  const int p = spec.p;
  // The outputs of the windows interleaved: S(i) holds output i of every lane.
  const auto S = [scratch](int i) { return load(scratch + i * width); };

  // The weighted (pre-emphasized) outputs, lane by lane: w[i] * (x[i + 1] - p * x[i]).
  if (spec.preemph != 0) {
    Lanes now = gather(windows, count, 0);
    for (int i = 0; i < n; ++i) {
      const Lanes next = gather(windows, count, i + 1);
      store(scratch + i * width, spec.lpc_weights[i] * (next - spec.preemph * now));
      now = next;
    }
  } else {
    for (int i = 0; i < n; ++i) {
      store(scratch + i * width, spec.lpc_weights[i] * gather(windows, count, i));
    }
  }

  Lanes energy = {};
  for (int i = 0; i < n; ++i) energy += S(i) * S(i);

  // Sums of lagged products, six lags at a time (more spill registers); each lag's sum runs
  // over its own length.
  constexpr int lag_group = 6;
  Lanes sums[batch_max_order + lag_group] = {};
  for (int k0 = 1; k0 <= p; k0 += lag_group) {
    const int lags = std::min(lag_group, p - k0 + 1);
    const int shared = std::max(0, n - (k0 + lag_group - 1));
    Lanes acc[lag_group] = {};
    for (int j = 0; j < shared; ++j) {
      const Lanes sj = S(j);
#pragma GCC unroll 8
      for (int g = 0; g < lag_group; ++g) acc[g] += sj * S(j + k0 + g);
    }
    for (int g = 0; g < lags; ++g) {
      const int k = k0 + g;
      Lanes a = acc[g];
      for (int j = shared; j < n - k; ++j) a += S(j) * S(j + k);
      sums[k - 1] = a;
    }
  }

  // Normalized autocorrelation (a silent window counts as white noise) and its correction.
  Lanes r[batch_max_order + 1] = {};
  r[0] = Lanes{} + 1.0f;
  const Lanes inverse = 1 / energy;
  const auto silent = energy == 0;
  for (int k = 1; k <= p; ++k) {
    r[k] = silent ? Lanes{} : inverse * sums[k - 1];
    r[k] = spec.correction * r[k];
  }

  // Levinson-Durbin.
  Lanes a[batch_max_order];
  Lanes previous[batch_max_order];
  Lanes e = r[0];
  Lanes k0 = -r[1] / e;
  a[0] = k0;
  e = e * (1 - k0 * k0);
  for (int i = 1; i < p; ++i) {
    Lanes s = {};
    for (int j = 0; j < i; ++j) s -= a[j] * r[i - j];
    const Lanes ki = (s - r[i + 1]) / e;
    a[i] = ki;
    for (int j = 0; j <= i; ++j) previous[j] = a[j];
    for (int j = 0; j < i; ++j) a[j] = a[j] + ki * previous[i - 1 - j];
    e = e * (1 - ki * ki);
  }

  // Autocorrelation of the predictor polynomial.
  Lanes c = Lanes{} + 1.0f;
  for (int j = 0; j < p; ++j) c += a[j] * a[j];
  Lanes b[batch_max_order];
  for (int i = 1; i <= p; ++i) {
    Lanes s = a[i - 1];
    for (int j = 0; j < p - i; ++j) s += a[j] * a[j + i];
    b[i - 1] = 2 * s;
  }

  // Windowed RMS of the w samples.
  Lanes squares = {};
  for (int i = 0; i < w; ++i) {
    const Lanes weighted = spec.rms_weights[i] * gather(windows, count, i);
    squares += weighted * weighted;
  }
  const Lanes mean_square = squares / static_cast<float>(w);

  for (int l = 0; l < count; ++l) {
    WindowLpc& o = out[l];
    for (int k = 0; k <= p; ++k) o.r[k] = r[k][l];
    o.e = e[l];
    o.rms = std::sqrt(mean_square[l]);
    for (int i = 0; i < p; ++i) o.b[i] = b[i][l];
    o.c = c[l];
  }
}

}  // namespace tavlenor::pitch
