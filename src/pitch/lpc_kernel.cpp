// The LPC analyses of the stationarity measure, many windows at once.
//
// The lagged sums of a window's weighted outputs s (lags 0..p) are computed in its "lagged form":
// with L lanes per window, lane c L + q of row U(i) holds s_c[i + q], so that the products of
// U(j) spread (each window's first lane copied into its others) with U(j + k) make the terms of
// lags k .. k + L - 1 in one vector. Eight windows take a lane each (L = 1: the rows are the
// outputs turned into columns); fewer share the lanes out between their lags. Every sum is still
// accumulated in the order of its index; the outputs are followed by zero rows, so that a lane
// whose sum has ended only adds products with a zero factor, which leave it as it is.
//
// The recursion that follows runs for all the windows of a call side by side: its chains of
// dependent operations are long, and several vectors of them overlap.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "pitch/kernels.h"
#include "pitch/lanes.h"

namespace tavlenor::pitch {

namespace {

using lanes::broadcast;
using lanes::Half;
using lanes::Lanes;
using lanes::load;
using lanes::store;
using lanes::width;

constexpr int vectors_max = analysis_windows_max / width;

// Lag blocks a group of lagged sums runs side by side: enough independent chains of additions to
// keep the adders busy, few enough (with the rows they read) to stay in registers.
constexpr int blocks_per_group_max = 7;

// Rows beyond the outputs that the lag blocks read (zeros), and samples beyond those rows that the
// rows of a lagged form are made of.
constexpr int rows_pad = blocks_per_group_max * width + width;

int lanes_per_window(int count) { return count > 4 ? 1 : count > 2 ? 2 : count > 1 ? 4 : 8; }

struct Layout {
  int u_rows;  // rows of U: the n outputs and zero rows after them
  int q_rows;  // rows of Q: the w weighted samples of the RMS and zero rows after them
  int s_length;
  int q_length;
};

Layout layout(int n, int w) {
  Layout l;
  l.u_rows = n + rows_pad;
  l.q_rows = std::max(n, w) + width;
  l.s_length = l.u_rows + width;
  l.q_length = l.q_rows + width;
  return l;
}

// Every window's first lane copied into its L lanes.
template <int L>
[[gnu::always_inline]] inline Lanes spread(Lanes v) {
  if constexpr (L == 1) {
    return v;
  } else if constexpr (L == 2) {
    return __builtin_shufflevector(v, v, 0, 0, 2, 2, 4, 4, 6, 6);
  } else if constexpr (L == 4) {
    return __builtin_shufflevector(v, v, 0, 0, 0, 0, 4, 4, 4, 4);
  } else {
    return __builtin_shufflevector(v, v, 0, 0, 0, 0, 0, 0, 0, 0);
  }
}

// What making the columns reads of the window's WindowLpcSpec, held where the stores into the
// scratch (floats, like some of its members) cannot change it.
struct Weighing {
  int n;
  int w;
  float preemph;
  const float* lpc_weights;
  const float* rms_weights;
};

// One column of samples in hand (X(k), lane l the sample k of window l): the RMS term of sample k
// and the weighted output it completes (output k - 1 with pre-emphasis, which also takes sample
// k - 1, output k without).
[[gnu::always_inline]] inline void take_column(const Weighing& s, int k, const Lanes* x,
                                               Lanes* previous, float* U, float* Q) {
  if (k < s.w) store(Q + k * width, s.rms_weights[k] * *x);
  if (s.preemph != 0) {
    if (k >= 1 && k - 1 < s.n) {
      store(U + (k - 1) * width, s.lpc_weights[k - 1] * (*x - s.preemph * *previous));
    }
  } else if (k < s.n) {
    store(U + k * width, s.lpc_weights[k] * *x);
  }
  *previous = *x;
}

// The lagged form of up to eight windows, one lane each: the samples turned into columns eight at
// a time, then weighted.
[[gnu::always_inline]] inline void build_columns(const WindowLpcSpec& spec,
                                                 const float* const* windows, int count,
                                                 const Layout& g, float* U, float* Q) {
  const Weighing s{spec.n, spec.w, spec.preemph, spec.lpc_weights, spec.rms_weights};
  const float* rows[width];
  for (int l = 0; l < width; ++l) rows[l] = windows[std::min(l, count - 1)];
  // The samples each window is read for: the outputs and the RMS.
  const int samples = std::max(s.preemph != 0 ? s.n + 1 : s.n, s.w);
  Lanes previous = {};
  int i = 0;
  for (; i + width <= samples; i += width) {
    Lanes x[width];
    lanes::load_columns(rows, i, x);
    for (int t = 0; t < width; ++t) take_column(s, i + t, &x[t], &previous, U, Q);
  }
  for (; i < samples; ++i) {
    const Lanes x = lanes::gather(rows, width, i);
    take_column(s, i, &x, &previous, U, Q);
  }
  std::fill(U + s.n * width, U + g.u_rows * width, 0.0f);
  std::fill(Q + s.w * width, Q + g.q_rows * width, 0.0f);
}

// The weighted outputs and RMS terms of one window, in order, with zeros after them.
[[gnu::always_inline]] inline void weigh_window(const WindowLpcSpec& spec, const float* x,
                                                const Layout& g, float* s, float* q) {
  const int n = spec.n;
  const int w = spec.w;
  int i = 0;
  if (spec.preemph != 0) {
    for (; i + width <= n; i += width) {
      store(s + i, load(spec.lpc_weights + i) * (load(x + i + 1) - spec.preemph * load(x + i)));
    }
    for (; i < n; ++i) s[i] = spec.lpc_weights[i] * (x[i + 1] - spec.preemph * x[i]);
  } else {
    for (; i + width <= n; i += width) store(s + i, load(spec.lpc_weights + i) * load(x + i));
    for (; i < n; ++i) s[i] = spec.lpc_weights[i] * x[i];
  }
  std::fill(s + n, s + g.s_length, 0.0f);
  i = 0;
  for (; i + width <= w; i += width) store(q + i, load(spec.rms_weights + i) * load(x + i));
  for (; i < w; ++i) q[i] = spec.rms_weights[i] * x[i];
  std::fill(q + w, q + g.q_length, 0.0f);
}

// Row i of a lagged form with L lanes per window, made of the windows' contiguous arrays.
template <int L>
[[gnu::always_inline]] inline Lanes spread_row(const float* const* from, int i) {
  if constexpr (L == 8) {
    return load(from[0] + i);
  } else if constexpr (L == 4) {
    Half a;
    Half b;
    std::memcpy(&a, from[0] + i, sizeof a);
    std::memcpy(&b, from[1] + i, sizeof b);
    return __builtin_shufflevector(a, b, 0, 1, 2, 3, 4, 5, 6, 7);
  } else {
    typedef float Pair __attribute__((vector_size(8)));
    Pair p[4];
    for (int c = 0; c < 4; ++c) std::memcpy(&p[c], from[c] + i, sizeof p[c]);
    const Half a = __builtin_shufflevector(p[0], p[1], 0, 1, 2, 3);
    const Half b = __builtin_shufflevector(p[2], p[3], 0, 1, 2, 3);
    return __builtin_shufflevector(a, b, 0, 1, 2, 3, 4, 5, 6, 7);
  }
}

// Where the RMS terms are read: the rows of Q (one lane per window), or, with L lanes per
// window, the windows' contiguous arrays, of which each window's first lane holds the term.
struct SquareRows {
  const float* Q;
  const float* const* q;
};

template <int L>
[[gnu::always_inline]] inline Lanes square_row(const SquareRows& from, int j) {
  if constexpr (L == 1) {
    return load(from.Q + j * width);
  } else {
    return spread_row<L>(from.q, j);
  }
}

// The lagged form of the 8 / L windows (fewer: the last one repeated) with L lanes each; the
// windows' RMS terms stay in their contiguous arrays, q_rows.
template <int L>
[[gnu::always_inline]] inline void build_spread(const WindowLpcSpec& spec,
                                                const float* const* windows, int count,
                                                const Layout& g, float* s, float* q, float* U,
                                                const float** q_rows) {
  constexpr int per_row = width / L;
  const float* s_rows[per_row];
  for (int c = 0; c < per_row; ++c) {
    const int from = std::min(c, count - 1);
    float* sc = s + from * g.s_length;
    float* qc = q + from * g.q_length;
    if (c == from) weigh_window(spec, windows[c], g, sc, qc);
    s_rows[c] = sc;
    q_rows[c] = qc;
  }
  for (int i = 0; i < g.u_rows; ++i) store(U + i * width, spread_row<L>(s_rows, i));
}

// Rows j0 .. j1 - 1 of the G lag blocks from lag k0 on (block b: lags k0 + b L .. k0 + b L + L -
// 1 in each window's lanes); with Squares the squares of the same rows of Q too.
template <int G, int L, bool Squares>
[[gnu::always_inline]] inline void lag_rows(const float* U, const SquareRows& Q, int j0, int j1,
                                            int k0, Lanes* acc, Lanes* squares) {
  Lanes sq = *squares;
  for (int j = j0; j < j1; ++j) {
    const Lanes sj = spread<L>(load(U + j * width));
#pragma GCC unroll 8
    for (int b = 0; b < G; ++b) acc[b] += sj * load(U + (j + k0 + b * L) * width);
    if constexpr (Squares) {
      const Lanes qj = square_row<L>(Q, j);
      sq += qj * qj;
    }
  }
  *squares = sq;
}

// G lag blocks from lag k0 on. A block's lanes hold no terms beyond row n - k0 - 1. The group
// of lag 0 also sums the RMS squares (rows 0 .. w - 1 of Q), in their order.
template <int G, int L>
[[gnu::always_inline]] inline void lag_group(const float* U, const SquareRows& Q, int n, int w,
                                             int k0, Lanes* out, Lanes* squares) {
  Lanes acc[G] = {};
  const int rows = n - k0;
  if (k0 == 0) {
    const int both = std::min(rows, w);
    lag_rows<G, L, true>(U, Q, 0, both, k0, acc, squares);
    lag_rows<G, L, false>(U, Q, both, rows, k0, acc, squares);
    Lanes sq = *squares;
    for (int j = both; j < w; ++j) {
      const Lanes qj = square_row<L>(Q, j);
      sq += qj * qj;
    }
    *squares = sq;
  } else {
    lag_rows<G, L, false>(U, Q, 0, rows, k0, acc, squares);
  }
  for (int b = 0; b < G; ++b) out[b] = acc[b];
}

// All lag blocks of lags 0..p, block b in blocks[b], in groups of six or seven blocks.
template <int L>
[[gnu::always_inline]] inline void lagged_sums(const float* U, const SquareRows& Q, int n, int w,
                                               int p, Lanes* blocks, Lanes* squares) {
  const int total = (p + 1 + L - 1) / L;
  const int groups = (total + blocks_per_group_max - 1) / blocks_per_group_max;
  int b = 0;
  for (int group = 0; group < groups; ++group) {
    const int size = total / groups + (group < total % groups ? 1 : 0);
    Lanes* out = blocks + b;
    const int k0 = b * L;
    switch (size) {
      case 1:
        lag_group<1, L>(U, Q, n, w, k0, out, squares);
        break;
      case 2:
        lag_group<2, L>(U, Q, n, w, k0, out, squares);
        break;
      case 3:
        lag_group<3, L>(U, Q, n, w, k0, out, squares);
        break;
      case 4:
        lag_group<4, L>(U, Q, n, w, k0, out, squares);
        break;
      case 5:
        lag_group<5, L>(U, Q, n, w, k0, out, squares);
        break;
      case 6:
        lag_group<6, L>(U, Q, n, w, k0, out, squares);
        break;
      default:
        lag_group<7, L>(U, Q, n, w, k0, out, squares);
        break;
    }
    b += size;
  }
}

// Normalization, Levinson-Durbin and the predictor's autocorrelation of V vectors of windows
// side by side (index k * V + v: lag or coefficient k of vector v), then the results.
template <int V>
[[gnu::always_inline]] inline void solve(const WindowLpcSpec& spec, const Lanes* sums,
                                         const Lanes* squares, int count, WindowLpc* out) {
  const int p = spec.p;
  // Normalized autocorrelation (a silent window counts as white noise) and its correction.
  Lanes r[(batch_max_order + 1) * V] = {};
  for (int v = 0; v < V; ++v) {
    const Lanes energy = sums[v];
    const Lanes inverse = 1 / energy;
    const auto silent = energy == 0;
    r[v] = Lanes{} + 1.0f;
    for (int k = 1; k <= p; ++k) {
      Lanes rk = silent ? Lanes{} : inverse * sums[k * V + v];
      r[k * V + v] = spec.correction * rk;
    }
  }

  // Levinson-Durbin.
  Lanes a[batch_max_order * V];
  Lanes e[V];
  for (int v = 0; v < V; ++v) {
    e[v] = r[v];
    const Lanes k0 = -r[V + v] / e[v];
    a[v] = k0;
    e[v] = e[v] * (1 - k0 * k0);
  }
  for (int i = 1; i < p; ++i) {
    Lanes s[V] = {};
    for (int j = 0; j < i; ++j) {
#pragma GCC unroll 4
      for (int v = 0; v < V; ++v) s[v] -= a[j * V + v] * r[(i - j) * V + v];
    }
    Lanes ki[V];
    for (int v = 0; v < V; ++v) {
      ki[v] = (s[v] - r[(i + 1) * V + v]) / e[v];
      a[i * V + v] = ki[v];
    }
    // a[j] + ki * a[i - 1 - j] for every j < i at once: the pairs j, i - 1 - j in place.
    for (int j = 0, m = i - 1; j <= m; ++j, --m) {
#pragma GCC unroll 4
      for (int v = 0; v < V; ++v) {
        const Lanes aj = a[j * V + v];
        const Lanes am = a[m * V + v];
        a[j * V + v] = aj + ki[v] * am;
        if (m != j) a[m * V + v] = am + ki[v] * aj;
      }
    }
    for (int v = 0; v < V; ++v) e[v] = e[v] * (1 - ki[v] * ki[v]);
  }

  // Autocorrelation of the predictor polynomial: lag i sums a[j] a[j + i] over j in order, after
  // a[i - 1]; two lags at a time, so that their chains overlap.
  Lanes c[V];
  for (int v = 0; v < V; ++v) {
    c[v] = Lanes{} + 1.0f;
    for (int j = 0; j < p; ++j) c[v] += a[j * V + v] * a[j * V + v];
  }
  Lanes b[batch_max_order * V];
  int i = 1;
  for (; i + 1 <= p; i += 2) {
    Lanes b0[V];
    Lanes b1[V];
    for (int v = 0; v < V; ++v) {
      b0[v] = a[(i - 1) * V + v];
      b1[v] = a[i * V + v];
    }
    for (int j = 0; j < p - i - 1; ++j) {
#pragma GCC unroll 4
      for (int v = 0; v < V; ++v) {
        b0[v] += a[j * V + v] * a[(j + i) * V + v];
        b1[v] += a[j * V + v] * a[(j + i + 1) * V + v];
      }
    }
    // Lag i has one term more than lag i + 1.
    for (int v = 0; v < V; ++v) {
      b0[v] += a[(p - i - 1) * V + v] * a[(p - 1) * V + v];
      b[(i - 1) * V + v] = 2 * b0[v];
      b[i * V + v] = 2 * b1[v];
    }
  }
  for (; i <= p; ++i) {
    for (int v = 0; v < V; ++v) {
      Lanes bi = a[(i - 1) * V + v];
      for (int j = 0; j < p - i; ++j) bi += a[j * V + v] * a[(j + i) * V + v];
      b[(i - 1) * V + v] = 2 * bi;
    }
  }

  for (int v = 0; v < V; ++v) {
    const Lanes mean_square = squares[v] / static_cast<float>(spec.w);
    const int in_vector = std::min(width, count - v * width);
    for (int l = 0; l < in_vector; ++l) {
      WindowLpc& o = out[v * width + l];
      for (int k = 0; k <= p; ++k) o.r[k] = r[k * V + v][l];
      o.e = e[v][l];
      o.rms = std::sqrt(mean_square[l]);
      for (int k = 0; k < p; ++k) o.b[k] = b[k * V + v][l];
      o.c = c[v][l];
    }
  }
}

// The scratch's start on a cache line: no row of a lagged form then straddles two.
float* aligned(float* scratch) {
  const auto at = reinterpret_cast<std::uintptr_t>(scratch);
  const std::uintptr_t line = 64;
  return scratch + ((line - at % line) % line) / sizeof(float);
}

// The parts of an analysis, each chosen at load time like the entry point: as functions of their
// own they are compiled (and their registers allocated) one at a time.

// The lagged form of a group of windows with L lanes each and its sums: lag block b in blocks[b],
// the RMS squares in squares.
TAVLENOR_VECTOR_CLONES void group_lag_sums(const WindowLpcSpec& spec, const float* const* windows,
                                           int count, int L, float* scratch, Lanes* blocks,
                                           Lanes* squares) {
  const Layout g = layout(spec.n, spec.w);
  float* U = scratch;
  float* Q = U + g.u_rows * width;
  float* s = Q + g.q_rows * width;
  float* q = s + 4 * g.s_length;
  const float* q_rows[width / 2];
  switch (L) {
    case 1:
      build_columns(spec, windows, count, g, U, Q);
      lagged_sums<1>(U, SquareRows{Q, q_rows}, spec.n, spec.w, spec.p, blocks, squares);
      break;
    case 2:
      build_spread<2>(spec, windows, count, g, s, q, U, q_rows);
      lagged_sums<2>(U, SquareRows{Q, q_rows}, spec.n, spec.w, spec.p, blocks, squares);
      break;
    case 4:
      build_spread<4>(spec, windows, count, g, s, q, U, q_rows);
      lagged_sums<4>(U, SquareRows{Q, q_rows}, spec.n, spec.w, spec.p, blocks, squares);
      break;
    default:
      build_spread<8>(spec, windows, count, g, s, q, U, q_rows);
      lagged_sums<8>(U, SquareRows{Q, q_rows}, spec.n, spec.w, spec.p, blocks, squares);
      break;
  }
}

TAVLENOR_VECTOR_CLONES void solve_windows(const WindowLpcSpec& spec, const Lanes* sums,
                                          const Lanes* squares, int count, int V, WindowLpc* out) {
  switch (V) {
    case 1:
      solve<1>(spec, sums, squares, count, out);
      break;
    case 2:
      solve<2>(spec, sums, squares, count, out);
      break;
    default:
      solve<3>(spec, sums, squares, count, out);
      break;
  }
}

// A group's sums, L lanes per window, into lanes 0 .. count - 1 of vector v of V: sums[k * V + v]
// lane c is window c's sum at lag k, squares[v] lane c its RMS squares.
[[gnu::always_inline]] inline void gather_group(const Lanes* blocks, const Lanes* sq, int p,
                                                int count, int L, int V, int v, Lanes* sums,
                                                Lanes* squares) {
  if (L == 1) {
    for (int k = 0; k <= p; ++k) sums[k * V + v] = blocks[k];
    squares[v] = *sq;
    return;
  }
  for (int k = 0; k <= p; ++k) {
    Lanes lag = {};
    for (int c = 0; c < count; ++c) lag[c] = blocks[k / L][c * L + k % L];
    sums[k * V + v] = lag;
  }
  Lanes total = {};
  for (int c = 0; c < count; ++c) total[c] = (*sq)[c * L];
  squares[v] = total;
}

}  // namespace

int analysis_scratch_floats(int n, int w) {
  const Layout g = layout(n, w);
  return (g.u_rows + g.q_rows) * width + 4 * (g.s_length + g.q_length) + 64 / sizeof(float);
}

TAVLENOR_VECTOR_CLONES void analyse_windows(const WindowLpcSpec& spec, const float* const* windows,
                                            int count, float* scratch, WindowLpc* out) {
  float* at = aligned(scratch);
  const int V = (count + width - 1) / width;
  Lanes sums[(batch_max_order + 1) * vectors_max];
  Lanes squares[vectors_max];
  for (int v = 0; v < V; ++v) {
    const int in_vector = std::min(width, count - v * width);
    const int L = lanes_per_window(in_vector);
    Lanes blocks[batch_max_order + width];
    Lanes sq = {};
    group_lag_sums(spec, windows + v * width, in_vector, L, at, blocks, &sq);
    gather_group(blocks, &sq, spec.p, in_vector, L, V, v, sums, squares);
  }
  solve_windows(spec, sums, squares, count, V, out);
}

}  // namespace tavlenor::pitch
