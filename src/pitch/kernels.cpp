#include "pitch/kernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// On x86-64 an AVX2 version and a default (SSE2) version of each kernel are built, chosen by a
// resolver that runs while the program is being loaded; under the thread sanitizer that is before
// its runtime exists, so such builds keep one, and Windows programs have no such resolver. Other
// processors (ARM64: NEON) get one version, the compiler splitting the eight-lane vectors into the
// vectors the target has. Each lane's arithmetic is the same in every version, so the results are
// too.
#if defined(__x86_64__) && !defined(__SANITIZE_THREAD__) && !defined(_WIN32)
#define TAVLENOR_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define TAVLENOR_VECTOR_CLONES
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
#pragma GCC unroll 8
    for (int g = 0; g < G; ++g) acc[g] += x * load(row + g * width);
    if (++r == d) {
      r = 0;
      ++q;
    }
  }
  for (int g = 0; g < G; ++g) store(out + g * width, acc[g]);
}

}  // namespace

TAVLENOR_VECTOR_CLONES void dot_lags(const float* a, const float* b, int size, int lags,
                                     float* out) {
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

namespace {

// G windows side by side in one pass over the reference: each window's vector of lagged sums
// and the energy of its first lag run as independent chains, so the adder is never left waiting
// on a single sum.
template <int G>
[[gnu::always_inline]] inline void window_group(const float* a, const float* b, int size,
                                                const int* starts, int per, float* out,
                                                double* energies) {
  const float* w[G];
  for (int g = 0; g < G; ++g) w[g] = b + starts[g];
  Lanes acc[G] = {};
  double e[G] = {};
  for (int j = 0; j < size; ++j) {
    const Lanes x = broadcast(a[j]);
#pragma GCC unroll 4
    for (int g = 0; g < G; ++g) {
      acc[g] += x * load(w[g] + j);
      const float v = w[g][j];
      e[g] += v * v;
    }
  }
  for (int g = 0; g < G; ++g) {
    float lanes[width];
    store(lanes, acc[g]);
    std::copy(lanes, lanes + per, out + g * per);
    energies[g] = e[g];
  }
}

}  // namespace

TAVLENOR_VECTOR_CLONES void dot_windows(const float* a, const float* b, int size, const int* starts,
                                        int count, int per, float* out, double* energies) {
  int c = 0;
  for (; c + 4 <= count; c += 4) {
    window_group<4>(a, b, size, starts + c, per, out + c * per, energies + c);
  }
  switch (count - c) {
    case 3:
      window_group<3>(a, b, size, starts + c, per, out + c * per, energies + c);
      break;
    case 2:
      window_group<2>(a, b, size, starts + c, per, out + c * per, energies + c);
      break;
    case 1:
      window_group<1>(a, b, size, starts + c, per, out + c * per, energies + c);
      break;
    default:
      break;
  }
}

TAVLENOR_VECTOR_CLONES void polyphase_filter(const float* f, int taps, const float* phases,
                                             int stride, int d, int count, float* out) {
  int k = 0;
  // Eight vectors of outputs at a time: enough sums side by side to keep the adder busy.
  for (; k + 8 * width <= count; k += 8 * width) {
    polyphase_block<8>(f, taps, phases, stride, d, k, out + k);
  }
  // The rest with as few passes as the vectors allow: each pass over the taps waits on its
  // additions, however few sums it carries.
  for (; k + 4 * width <= count; k += 4 * width) {
    polyphase_block<4>(f, taps, phases, stride, d, k, out + k);
  }
  for (; k + 2 * width <= count; k += 2 * width) {
    polyphase_block<2>(f, taps, phases, stride, d, k, out + k);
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

// Rows r[0..7] become columns: afterwards r[t][l] is what r[l][t] was.
[[gnu::always_inline]] inline void transpose(Lanes* r) {
  const Lanes t0 = __builtin_shufflevector(r[0], r[1], 0, 8, 1, 9, 4, 12, 5, 13);
  const Lanes t1 = __builtin_shufflevector(r[0], r[1], 2, 10, 3, 11, 6, 14, 7, 15);
  const Lanes t2 = __builtin_shufflevector(r[2], r[3], 0, 8, 1, 9, 4, 12, 5, 13);
  const Lanes t3 = __builtin_shufflevector(r[2], r[3], 2, 10, 3, 11, 6, 14, 7, 15);
  const Lanes t4 = __builtin_shufflevector(r[4], r[5], 0, 8, 1, 9, 4, 12, 5, 13);
  const Lanes t5 = __builtin_shufflevector(r[4], r[5], 2, 10, 3, 11, 6, 14, 7, 15);
  const Lanes t6 = __builtin_shufflevector(r[6], r[7], 0, 8, 1, 9, 4, 12, 5, 13);
  const Lanes t7 = __builtin_shufflevector(r[6], r[7], 2, 10, 3, 11, 6, 14, 7, 15);
  const Lanes u0 = __builtin_shufflevector(t0, t2, 0, 1, 8, 9, 4, 5, 12, 13);
  const Lanes u1 = __builtin_shufflevector(t0, t2, 2, 3, 10, 11, 6, 7, 14, 15);
  const Lanes u2 = __builtin_shufflevector(t1, t3, 0, 1, 8, 9, 4, 5, 12, 13);
  const Lanes u3 = __builtin_shufflevector(t1, t3, 2, 3, 10, 11, 6, 7, 14, 15);
  const Lanes u4 = __builtin_shufflevector(t4, t6, 0, 1, 8, 9, 4, 5, 12, 13);
  const Lanes u5 = __builtin_shufflevector(t4, t6, 2, 3, 10, 11, 6, 7, 14, 15);
  const Lanes u6 = __builtin_shufflevector(t5, t7, 0, 1, 8, 9, 4, 5, 12, 13);
  const Lanes u7 = __builtin_shufflevector(t5, t7, 2, 3, 10, 11, 6, 7, 14, 15);
  r[0] = __builtin_shufflevector(u0, u4, 0, 1, 2, 3, 8, 9, 10, 11);
  r[1] = __builtin_shufflevector(u1, u5, 0, 1, 2, 3, 8, 9, 10, 11);
  r[2] = __builtin_shufflevector(u2, u6, 0, 1, 2, 3, 8, 9, 10, 11);
  r[3] = __builtin_shufflevector(u3, u7, 0, 1, 2, 3, 8, 9, 10, 11);
  r[4] = __builtin_shufflevector(u0, u4, 4, 5, 6, 7, 12, 13, 14, 15);
  r[5] = __builtin_shufflevector(u1, u5, 4, 5, 6, 7, 12, 13, 14, 15);
  r[6] = __builtin_shufflevector(u2, u6, 4, 5, 6, 7, 12, 13, 14, 15);
  r[7] = __builtin_shufflevector(u3, u7, 4, 5, 6, 7, 12, 13, 14, 15);
}

// One weighted output: w * (x[i + 1] - p * x[i]) with pre-emphasis, w * x[i] without.
[[gnu::always_inline]] inline Lanes weighted_output(const WindowLpcSpec& spec, Lanes w, Lanes now,
                                                    Lanes next) {
  return spec.preemph != 0 ? w * (next - spec.preemph * now) : w * now;
}

// The weighted outputs of the windows interleaved into the scratch (S(i) = output i of every
// lane), with the two sums that run over them in order: the energy of the outputs and the squares
// of the RMS. Whole blocks of eight samples are read row by row and turned into columns.
[[gnu::always_inline]] inline void interleave_outputs(const WindowLpcSpec& spec,
                                                      const float* const* windows, int count,
                                                      float* scratch, Lanes* energy_out,
                                                      Lanes* squares_out) {
  const int n = spec.n;
  const int w = spec.w;
  const float* rows[width];
  for (int l = 0; l < width; ++l) rows[l] = windows[std::min(l, count - 1)];
  Lanes energy = {};
  Lanes squares = {};
  // Blocks read x[i .. i + 8] of each window: within the n (+ 1) samples of the analysis and the
  // w samples of the RMS.
  const int blocks = std::min(n, w) / width * width;
  int i = 0;
  for (; i + width <= blocks; i += width) {
    Lanes out[width];
    Lanes rms[width];
    const Lanes wv = load(spec.lpc_weights + i);
    const Lanes rv = load(spec.rms_weights + i);
    for (int l = 0; l < width; ++l) {
      const Lanes now = load(rows[l] + i);
      const Lanes next = spec.preemph != 0 ? load(rows[l] + i + 1) : now;
      out[l] = weighted_output(spec, wv, now, next);
      rms[l] = rv * now;
    }
    transpose(out);
    transpose(rms);
    for (int t = 0; t < width; ++t) {
      store(scratch + (i + t) * width, out[t]);
      energy += out[t] * out[t];
      squares += rms[t] * rms[t];
    }
  }
  for (int k = i; k < n; ++k) {
    const Lanes now = gather(windows, count, k);
    const Lanes next = spec.preemph != 0 ? gather(windows, count, k + 1) : now;
    const Lanes o = weighted_output(spec, broadcast(spec.lpc_weights[k]), now, next);
    store(scratch + k * width, o);
    energy += o * o;
  }
  for (int k = i; k < w; ++k) {
    const Lanes weighted = spec.rms_weights[k] * gather(windows, count, k);
    squares += weighted * weighted;
  }
  *energy_out = energy;
  *squares_out = squares;
}

// Sums of lagged products of the interleaved outputs, lag_group lags at a time; each lag's sum
// runs over its own length.
constexpr int lag_group = 6;

// The contiguous form: at most this many vectors of lags, and the zeros after the outputs that
// its loads reach.
constexpr int contiguous_vectors_max = 7;
constexpr int contiguous_pad = contiguous_vectors_max * width + width;

[[gnu::always_inline]] inline void lagged_sums_interleaved(const float* scratch, int n, int p,
                                                           Lanes* sums) {
  const auto S = [scratch](int i) { return load(scratch + i * width); };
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
}

// The same sums for one window, lags 0 .. V * width - 1, with its outputs contiguous in s[0 .. n -
// 1] followed by zeros: the lags in the lanes (a product with a zero past the end adds nothing to a
// sum). Beside them, in the same pass, the sum of q[0 .. n - 1] (the squares of the RMS, zero past
// their end: adding 0 to a sum of squares leaves it as it is). Used when too few windows are
// left to fill the lanes of the interleaved form.
template <int V>
[[gnu::always_inline]] inline float lagged_sums_contiguous(const float* s, const float* q, int n,
                                                           float* sums) {
  Lanes acc[V] = {};
  float squares = 0;
  for (int j = 0; j < n; ++j) {
    const Lanes x = broadcast(s[j]);
#pragma GCC unroll 8
    for (int v = 0; v < V; ++v) acc[v] += x * load(s + j + v * width);
    squares += q[j];
  }
  for (int v = 0; v < V; ++v) store(sums + v * width, acc[v]);
  return squares;
}

// One window in the contiguous form: its lag sums (lag k in lag_sums[k]), energy and squares.
[[gnu::always_inline]] inline void analyse_contiguous(const WindowLpcSpec& spec, const float* x,
                                                      int vectors, float* s, float* q,
                                                      float* lag_sums, float* squares_out) {
  const int n = spec.n;
  const int w = spec.w;
  int i = 0;
  for (; i + width <= n; i += width) {
    const Lanes now = load(x + i);
    const Lanes next = spec.preemph != 0 ? load(x + i + 1) : now;
    store(s + i, weighted_output(spec, load(spec.lpc_weights + i), now, next));
  }
  for (; i < n; ++i) {
    s[i] = spec.preemph != 0 ? spec.lpc_weights[i] * (x[i + 1] - spec.preemph * x[i])
                             : spec.lpc_weights[i] * x[i];
  }
  std::fill(s + n, s + n + contiguous_pad, 0.0f);
  i = 0;
  for (; i + width <= w; i += width) {
    const Lanes weighted = load(spec.rms_weights + i) * load(x + i);
    store(q + i, weighted * weighted);
  }
  for (; i < w; ++i) {
    const float weighted = spec.rms_weights[i] * x[i];
    q[i] = weighted * weighted;
  }
  std::fill(q + w, q + std::max(n, w) + contiguous_pad, 0.0f);
  float squares;
  switch (vectors) {
    case 1:
      squares = lagged_sums_contiguous<1>(s, q, n, lag_sums);
      break;
    case 2:
      squares = lagged_sums_contiguous<2>(s, q, n, lag_sums);
      break;
    case 3:
      squares = lagged_sums_contiguous<3>(s, q, n, lag_sums);
      break;
    case 4:
      squares = lagged_sums_contiguous<4>(s, q, n, lag_sums);
      break;
    case 5:
      squares = lagged_sums_contiguous<5>(s, q, n, lag_sums);
      break;
    case 6:
      squares = lagged_sums_contiguous<6>(s, q, n, lag_sums);
      break;
    default:
      squares = lagged_sums_contiguous<7>(s, q, n, lag_sums);
      break;
  }
  for (int k = n; k < w; ++k) squares += q[k];
  *squares_out = squares;
}

// Eight samples of z from j on, z being head followed by body and zeros: straight from the body
// where they all lie in it. The lanes go out through memory, not as a return value or argument:
// clang refuses to pass 32-byte vectors by value in the default (non-AVX) clone, even inlined.
[[gnu::always_inline]] inline void load_joined(const float* head, int head_length,
                                               const float* body, int body_length, int j,
                                               Lanes* out) {
  if (j >= head_length && j - head_length + width <= body_length) {
    std::memcpy(out, body + (j - head_length), sizeof *out);
    return;
  }
  float v[width];
  for (int l = 0; l < width; ++l) {
    const int at = j + l;
    v[l] = at < head_length                 ? head[at]
           : at - head_length < body_length ? body[at - head_length]
                                            : 0.0f;
  }
  std::memcpy(out, v, sizeof *out);
}

}  // namespace

TAVLENOR_VECTOR_CLONES void split_phases(const float* head, int head_length, const float* body,
                                         int body_length, int length, int d, int stride,
                                         float* phases) {
  const int columns = (length + d - 1) / d;
  // Eight columns at a time: eight samples of z from each of eight columns (eight phases) turned
  // into eight phase rows of eight columns.
  for (int i = 0; i < columns; i += width) {
    for (int r = 0; r < d; r += width) {
      Lanes block[width];
      for (int c = 0; c < width; ++c) {
        load_joined(head, head_length, body, body_length, (i + c) * d + r, &block[c]);
      }
      transpose(block);
      const int rows = std::min(width, d - r);
      for (int t = 0; t < rows; ++t)
        std::memcpy(phases + static_cast<size_t>(r + t) * stride + i, &block[t], sizeof block[t]);
    }
  }
  // The rows' ends: zeros.
  for (int r = 0; r < d; ++r) {
    std::fill(phases + static_cast<size_t>(r) * stride + columns,
              phases + static_cast<size_t>(r + 1) * stride, 0.0f);
  }
}

int analysis_scratch_floats(int n, int w) {
  return std::max(n * kernel_width, n + std::max(n, w) + 2 * contiguous_pad);
}

TAVLENOR_VECTOR_CLONES void analyse_windows(const WindowLpcSpec& spec, const float* const* windows,
                                            int count, float* scratch, WindowLpc* out) {
  const int n = spec.n;
  const int p = spec.p;

  Lanes energy = {};
  Lanes squares = {};
  Lanes sums[batch_max_order + lag_group] = {};
  // With few windows most lanes of the interleaved form would be wasted: then the lags go into
  // the lanes, window by window. Costs in tenths of a cycle per output: interleaving about 4
  // cycles and a group of six lags about 2.8, for all eight lanes; a window with the lags in the
  // lanes about 0.7 cycles per vector of lags, but no less than the 3 cycles an addition takes to
  // be ready for the next, and half a cycle to weight the samples.
  const int vectors = (p + 1 + width - 1) / width;
  const int interleaved_cost = (p + lag_group - 1) / lag_group * 28 + 40;
  const int contiguous_cost = count * (std::max(30, 7 * vectors) + 5);
  if (vectors <= contiguous_vectors_max && contiguous_cost < interleaved_cost) {
    float* s = scratch;
    float* q = scratch + n + contiguous_pad;
    float lag_sums[contiguous_vectors_max * width];
    for (int l = 0; l < count; ++l) {
      float window_squares;
      analyse_contiguous(spec, windows[l], vectors, s, q, lag_sums, &window_squares);
      energy[l] = lag_sums[0];
      squares[l] = window_squares;
      for (int k = 1; k <= p; ++k) sums[k - 1][l] = lag_sums[k];
    }
  } else {
    interleave_outputs(spec, windows, count, scratch, &energy, &squares);
    lagged_sums_interleaved(scratch, n, p, sums);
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
  Lanes e = r[0];
  Lanes k0 = -r[1] / e;
  a[0] = k0;
  e = e * (1 - k0 * k0);
  for (int i = 1; i < p; ++i) {
    Lanes s = {};
    for (int j = 0; j < i; ++j) s -= a[j] * r[i - j];
    const Lanes ki = (s - r[i + 1]) / e;
    a[i] = ki;
    // a[j] + ki * a[i - 1 - j] for every j < i at once: the pairs j, i - 1 - j in place.
    for (int j = 0, m = i - 1; j <= m; ++j, --m) {
      const Lanes aj = a[j];
      const Lanes am = a[m];
      a[j] = aj + ki * am;
      if (m != j) a[m] = am + ki * aj;
    }
    e = e * (1 - ki * ki);
  }

  // Autocorrelation of the predictor polynomial.
  Lanes c = Lanes{} + 1.0f;
  for (int j = 0; j < p; ++j) c += a[j] * a[j];
  // Each lag's sum in its own order, the lags side by side (j outer) so that they overlap.
  Lanes b[batch_max_order];
  for (int i = 1; i <= p; ++i) b[i - 1] = a[i - 1];
  for (int j = 0; j < p - 1; ++j) {
    for (int i = 1; i < p - j; ++i) b[i - 1] += a[j] * a[j + i];
  }
  for (int i = 1; i <= p; ++i) b[i - 1] = 2 * b[i - 1];

  const Lanes mean_square = squares / static_cast<float>(spec.w);
  for (int l = 0; l < count; ++l) {
    WindowLpc& o = out[l];
    for (int k = 0; k <= p; ++k) o.r[k] = r[k][l];
    o.e = e[l];
    o.rms = std::sqrt(mean_square[l]);
    for (int i = 0; i < p; ++i) o.b[i] = b[i][l];
    o.c = c[l];
  }
}

namespace {

// G groups of eight windows at once (each lane one window, each group its own chains of sums),
// so that the sums of one group do not wait on each other alone: the means, then the energies of
// the samples less them, each in index order. The versions chosen at load time only call helpers
// that are inlined whole, so that no vector passes between code built for different processors.
template <int G>
[[gnu::always_inline]] inline void means_and_energies(const float* x, int step, int size, int count,
                                                      int f0, float* means, float* energies) {
  const float* rows[G][width];
  int n[G];
  for (int g = 0; g < G; ++g) {
    const int first = f0 + g * width;
    n[g] = std::min(width, count - first);
    for (int l = 0; l < width; ++l) {
      rows[g][l] = x + static_cast<size_t>(first + std::min(l, n[g] - 1)) * step;
    }
  }
  const int blocks = size / width * width;
  // Lane l sums window l in index order: blocks of eight samples of each window are turned into
  // columns first.
  Lanes sum[G] = {};
  for (int i = 0; i < blocks; i += width) {
    for (int g = 0; g < G; ++g) {
      Lanes r[width];
      for (int l = 0; l < width; ++l) r[l] = load(rows[g][l] + i);
      transpose(r);
      for (int t = 0; t < width; ++t) sum[g] += r[t];
    }
  }
  for (int i = blocks; i < size; ++i) {
    for (int g = 0; g < G; ++g) sum[g] += gather(rows[g], width, i);
  }
  Lanes mean[G];
  for (int g = 0; g < G; ++g) mean[g] = sum[g] / static_cast<float>(size);
  Lanes energy[G] = {};
  for (int i = 0; i < blocks; i += width) {
    for (int g = 0; g < G; ++g) {
      Lanes r[width];
      for (int l = 0; l < width; ++l) r[l] = load(rows[g][l] + i);
      transpose(r);
      for (int t = 0; t < width; ++t) {
        const Lanes y = r[t] - mean[g];
        energy[g] += y * y;
      }
    }
  }
  for (int i = blocks; i < size; ++i) {
    for (int g = 0; g < G; ++g) {
      const Lanes y = gather(rows[g], width, i) - mean[g];
      energy[g] += y * y;
    }
  }
  for (int g = 0; g < G; ++g) {
    for (int l = 0; l < n[g]; ++l) {
      means[f0 + g * width + l] = mean[g][l];
      energies[f0 + g * width + l] = energy[g][l];
    }
  }
}

}  // namespace

TAVLENOR_VECTOR_CLONES void window_means_and_energies(const float* x, int step, int size, int count,
                                                      float* means, float* energies) {
  int f0 = 0;
  for (; count - f0 > 2 * width; f0 += 3 * width) {
    means_and_energies<3>(x, step, size, count, f0, means, energies);
  }
  if (count - f0 > width) {
    means_and_energies<2>(x, step, size, count, f0, means, energies);
  } else if (count > f0) {
    means_and_energies<1>(x, step, size, count, f0, means, energies);
  }
}

}  // namespace tavlenor::pitch
