// The two passes of the candidate search for many frames at once. A frame's coarse pass, or a
// window of lags of the full-rate pass, is a handful of short chains of dependent additions: one
// frame at a time they leave the adders waiting. Here each lane of the vectors computes one frame
// (or one window) exactly as the frame-by-frame routines do, in their order; the samples are
// turned into columns first, lane l holding the samples of frame (or window) l.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "pitch/kernels.h"
#include "pitch/lanes.h"

namespace tavlenor::pitch {

namespace {

using lanes::Doubles;
using lanes::Half;
using lanes::Lanes;
using lanes::load;
using lanes::store;
using lanes::width;

int whole_blocks(int n) { return (n + width - 1) / width * width; }

float* aligned(float* scratch) {
  const auto at = reinterpret_cast<std::uintptr_t>(scratch);
  const std::uintptr_t line = 64;
  return scratch + ((line - at % line) % line) / sizeof(float);
}

constexpr int alignment_floats = 64 / sizeof(float);

// Lanes 0..3 and 4..7 as doubles, and back. (Written lane by lane, which compilers turn into
// whole-vector conversions more readily than the generic vector conversion.)
[[gnu::always_inline]] inline Doubles low_doubles(Lanes v) {
  Doubles d;
  for (int l = 0; l < 4; ++l) d[l] = v[l];
  return d;
}

[[gnu::always_inline]] inline Doubles high_doubles(Lanes v) {
  Doubles d;
  for (int l = 0; l < 4; ++l) d[l] = v[l + 4];
  return d;
}

// Each double rounded to a float.
[[gnu::always_inline]] inline Lanes to_floats(Doubles low, Doubles high) {
  Lanes f;
  for (int l = 0; l < 4; ++l) {
    f[l] = static_cast<float>(low[l]);
    f[l + 4] = static_cast<float>(high[l]);
  }
  return f;
}

// Square roots, lane by lane (correctly rounded, like std::sqrt; never of a negative number where
// the value is used).
[[gnu::always_inline]] inline Doubles square_root(Doubles v) {
  for (int l = 0; l < 4; ++l) v[l] = std::sqrt(v[l]);
  return v;
}

[[gnu::always_inline]] inline void store_doubles(double* p, Doubles v) {
  std::memcpy(p, &v, sizeof v);
}

[[gnu::always_inline]] inline Doubles load_doubles(const double* p) {
  Doubles v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Columns 0 .. columns - 1 of eight rows less each lane's mean: out[i * width + l] = rows[l][i] -
// mean[l], rows[l] read below lengths[l] only (0 taken for what lies beyond). out has room for
// the columns rounded up to whole blocks of eight.
[[gnu::always_inline]] inline void columns_less_mean(const float* const* rows, const int* lengths,
                                                     int columns, const Lanes* mean, float* out) {
  const int shortest = *std::min_element(lengths, lengths + width);
  int i = 0;
  for (; i < columns && i + width <= shortest; i += width) {
    Lanes x[width];
    lanes::load_columns(rows, i, x);
    for (int t = 0; t < width; ++t) store(out + (i + t) * width, x[t] - *mean);
  }
  for (; i < columns; ++i) {
    Lanes x;
    for (int l = 0; l < width; ++l) x[l] = i < lengths[l] ? rows[l][i] : 0.0f;
    store(out + i * width, x - *mean);
  }
}

// ---- The coarse pass.

struct CoarseLayout {
  int total;  // samples read of each frame
  int columns_floats;
  int sums_floats;
  int energies_doubles;
};

CoarseLayout coarse_layout(const CoarseGeometry& g) {
  CoarseLayout l;
  l.total = g.size + g.first_lag + g.lags;
  l.columns_floats = whole_blocks(l.total) * width;
  l.sums_floats = g.lags * width;
  l.energies_doubles = g.lags * width;
  return l;
}

// Vectors of frames a coarse pass runs side by side: its chains are short and dependent, and
// several vectors of them overlap.
constexpr int coarse_vectors_max = coarse_frames_max / width;

int coarse_vector_floats(const CoarseLayout& l) {
  return l.columns_floats + l.sums_floats + 2 * l.energies_doubles;
}

// One vector of frames of a coarse pass: its columns, lagged sums and lag energies.
struct CoarseVector {
  float* Y;
  float* S;
  double* E;
};

// Lags from + g of G side by side in each of V vectors: S lane l sums Y(j) Y(from + g + j) over
// j < size.
template <int G, int V>
[[gnu::always_inline]] inline void coarse_lag_group(const CoarseVector* c, int size, int from,
                                                    int l0) {
  Lanes acc[V][G] = {};
  for (int j = 0; j < size; ++j) {
#pragma GCC unroll 3
    for (int v = 0; v < V; ++v) {
      const Lanes y = load(c[v].Y + j * width);
#pragma GCC unroll 7
      for (int g = 0; g < G; ++g) acc[v][g] += y * load(c[v].Y + (from + g + j) * width);
    }
  }
  for (int v = 0; v < V; ++v) {
    for (int g = 0; g < G; ++g) store(c[v].S + (l0 + g) * width, acc[v][g]);
  }
}

// Lags side by side per vector: as many as the registers hold for all V vectors.
template <int V>
constexpr int coarse_group_lags = V == 1   ? 7
                                  : V == 2 ? 6
                                           : 4;

template <int V>
[[gnu::always_inline]] inline void coarse_lagged_sums(const CoarseVector* c,
                                                      const CoarseGeometry& g) {
  constexpr int most = coarse_group_lags<V>;
  for (int l0 = 0; l0 < g.lags; l0 += most) {
    const int from = g.first_lag + l0;
    switch (std::min(most, g.lags - l0)) {
      case 1:
        coarse_lag_group<1, V>(c, g.size, from, l0);
        break;
      case 2:
        coarse_lag_group<2, V>(c, g.size, from, l0);
        break;
      case 3:
        coarse_lag_group<3, V>(c, g.size, from, l0);
        break;
      case 4:
        coarse_lag_group<4, V>(c, g.size, from, l0);
        break;
      case 5:
        if constexpr (most >= 5) coarse_lag_group<5, V>(c, g.size, from, l0);
        break;
      case 6:
        if constexpr (most >= 6) coarse_lag_group<6, V>(c, g.size, from, l0);
        break;
      default:
        if constexpr (most >= 7) coarse_lag_group<7, V>(c, g.size, from, l0);
        break;
    }
  }
}

template <int V>
[[gnu::always_inline]] inline void coarse_pass(const CoarseGeometry& g, const float* const* rows,
                                               int count, float* scratch, float* correl,
                                               float* best) {
  const CoarseLayout layout = coarse_layout(g);
  const int size = g.size;
  const int first = g.first_lag;
  CoarseVector c[V];
  for (int v = 0; v < V; ++v) {
    c[v].Y = scratch + v * coarse_vector_floats(layout);
    c[v].S = c[v].Y + layout.columns_floats;
    c[v].E = reinterpret_cast<double*>(c[v].S + layout.sums_floats);
    const float* r[width];
    int lengths[width];
    for (int l = 0; l < width; ++l) {
      r[l] = rows[std::min(v * width + l, count - 1)];
      lengths[l] = layout.total;
    }
    const Lanes zero = {};
    columns_less_mean(r, lengths, layout.total, &zero, c[v].Y);
  }

  // The reference window's mean, the samples less it, and its energy.
  Lanes sum[V] = {};
  for (int i = 0; i < size; ++i) {
    for (int v = 0; v < V; ++v) sum[v] += load(c[v].Y + i * width);
  }
  Lanes e_ref[V] = {};
  for (int v = 0; v < V; ++v) {
    const Lanes mean = sum[v] / static_cast<float>(size);
    for (int i = 0; i < layout.total; ++i) {
      store(c[v].Y + i * width, load(c[v].Y + i * width) - mean);
    }
  }
  for (int i = 0; i < size; ++i) {
    for (int v = 0; v < V; ++v) {
      const Lanes y = load(c[v].Y + i * width);
      e_ref[v] += y * y;
    }
  }

  coarse_lagged_sums<V>(c, g);

  // Each lag's energy (in double) from the one before.
  Doubles e_low[V] = {};
  Doubles e_high[V] = {};
  for (int i = 0; i < size; ++i) {
    for (int v = 0; v < V; ++v) {
      const Lanes y = load(c[v].Y + (first + i) * width);
      const Lanes square = y * y;
      e_low[v] += low_doubles(square);
      e_high[v] += high_doubles(square);
    }
  }
  const Doubles one = Doubles{} + 1.0;
  for (int k = 0; k < g.lags; ++k) {
    for (int v = 0; v < V; ++v) {
      store_doubles(c[v].E + k * width, e_low[v]);
      store_doubles(c[v].E + k * width + 4, e_high[v]);
      const Lanes leaving = load(c[v].Y + (first + k) * width);
      const Lanes entering = load(c[v].Y + (first + k + size) * width);
      const Lanes out = leaving * leaving;
      const Lanes in = entering * entering;
      e_low[v] = (e_low[v] - low_doubles(out)) + low_doubles(in);
      e_high[v] = (e_high[v] - high_doubles(out)) + high_doubles(in);
      e_low[v] = e_low[v] < 1 ? one : e_low[v];
      e_high[v] = e_high[v] < 1 ? one : e_high[v];
    }
  }

  // The normalized values (0 for a silent reference window), then each frame's best.
  for (int v = 0; v < V; ++v) {
    const Doubles ref_low = low_doubles(e_ref[v]);
    const Doubles ref_high = high_doubles(e_ref[v]);
    const auto silent = e_ref[v] <= 0;
    for (int k = 0; k < g.lags; ++k) {
      const Lanes s = load(c[v].S + k * width);
      const Doubles low = low_doubles(s) / square_root(load_doubles(c[v].E + k * width) * ref_low);
      const Doubles high =
          high_doubles(s) / square_root(load_doubles(c[v].E + k * width + 4) * ref_high);
      store(c[v].S + k * width, silent ? Lanes{} : to_floats(low, high));
    }
  }
  for (int f = 0; f < count; ++f) {
    const float* S = c[f / width].S;
    const int l = f % width;
    float b = 0;
    for (int k = 0; k < g.lags; ++k) {
      const float value = S[k * width + l];
      correl[f * g.lags + k] = value;
      if (value > b) b = value;
    }
    best[f] = b;
  }
}

// ---- The full-rate pass.

constexpr int fine_columns_extra = fine_lags - 1;

[[gnu::always_inline]] inline void fine_pass(int size, const FineWindow* windows, int count,
                                             float* scratch, float* values) {
  const FineWindow* w[width];
  for (int l = 0; l < width; ++l) w[l] = &windows[std::min(l, count - 1)];
  float* A = scratch;
  float* B = A + whole_blocks(size) * width;

  // The reference window and the lagged samples, both less the reference's mean.
  const float* rows[width];
  int lengths[width];
  Lanes mean;
  for (int l = 0; l < width; ++l) {
    rows[l] = w[l]->x;
    lengths[l] = w[l]->length;
    mean[l] = w[l]->mean;
  }
  columns_less_mean(rows, lengths, size, &mean, A);
  for (int l = 0; l < width; ++l) {
    rows[l] = w[l]->x + w[l]->start;
    lengths[l] = w[l]->length - w[l]->start;
  }
  const int lagged = size + fine_columns_extra;
  columns_less_mean(rows, lengths, lagged, &mean, B);

  // The sums of the window's lags and the energy (in double) of its first lag.
  Lanes acc[fine_lags] = {};
  Doubles e_low = {};
  Doubles e_high = {};
  for (int j = 0; j < size; ++j) {
    const Lanes a = load(A + j * width);
#pragma GCC unroll 7
    for (int l = 0; l < fine_lags; ++l) acc[l] += a * load(B + (j + l) * width);
    const Lanes b = load(B + j * width);
    const Lanes square = b * b;
    e_low += low_doubles(square);
    e_high += high_doubles(square);
  }

  // Each lag's energy from the one before, at least 1, and the normalized values.
  Lanes energy;
  for (int l = 0; l < width; ++l) energy[l] = w[l]->energy;
  const Doubles ref_low = low_doubles(energy);
  const Doubles ref_high = high_doubles(energy);
  const Doubles one = Doubles{} + 1.0;
  Lanes normalized[fine_lags];
  for (int l = 0; l < fine_lags; ++l) {
    e_low = e_low < 1 ? one : e_low;
    e_high = e_high < 1 ? one : e_high;
    const Doubles low = low_doubles(acc[l]) / square_root(e_low * ref_low + 10000);
    const Doubles high = high_doubles(acc[l]) / square_root(e_high * ref_high + 10000);
    normalized[l] = to_floats(low, high);
    if (l + 1 < fine_lags) {
      const Lanes leaving = load(B + l * width);
      const Lanes entering = load(B + (l + size) * width);
      const Lanes out = leaving * leaving;
      const Lanes in = entering * entering;
      e_low = (e_low - low_doubles(out)) + low_doubles(in);
      e_high = (e_high - high_doubles(out)) + high_doubles(in);
    }
  }
  for (int c = 0; c < count; ++c) {
    for (int l = 0; l < fine_lags; ++l) values[c * width + l] = normalized[l][c];
  }
}

}  // namespace

int coarse_scratch_floats(const CoarseGeometry& g) {
  return coarse_vectors_max * coarse_vector_floats(coarse_layout(g)) + alignment_floats;
}

TAVLENOR_VECTOR_CLONES void coarse_correlations(const CoarseGeometry& g, const float* const* rows,
                                                int count, float* scratch, float* correl,
                                                float* best) {
  float* at = aligned(scratch);
  switch ((count + width - 1) / width) {
    case 1:
      coarse_pass<1>(g, rows, count, at, correl, best);
      break;
    case 2:
      coarse_pass<2>(g, rows, count, at, correl, best);
      break;
    default:
      coarse_pass<3>(g, rows, count, at, correl, best);
      break;
  }
}

int fine_scratch_floats(int size) {
  return (whole_blocks(size) + whole_blocks(size + fine_columns_extra)) * width + alignment_floats;
}

TAVLENOR_VECTOR_CLONES void fine_correlations(int size, const FineWindow* windows, int count,
                                              float* scratch, float* values) {
  fine_pass(size, windows, count, aligned(scratch), values);
}

}  // namespace tavlenor::pitch
