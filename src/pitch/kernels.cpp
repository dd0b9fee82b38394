#include "pitch/kernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "pitch/lanes.h"

namespace tavlenor::pitch {

namespace {

using lanes::broadcast;
using lanes::gather;
using lanes::Lanes;
using lanes::load;
using lanes::store;
using lanes::transpose;
using lanes::width;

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
  constexpr int block = 8 * width;
  for (; k + block <= count; k += block) {
    polyphase_block<8>(f, taps, phases, stride, d, k, out + k);
  }
  if (k == count) return;
  // The last outputs in a block of eight vectors too, ending at the last one: the outputs it
  // shares with the block before come out the same again (each is the same sum), and one pass
  // of eight sums side by side costs less than the smaller passes whose additions wait.
  if (count >= block) {
    polyphase_block<8>(f, taps, phases, stride, d, count - block, out + count - block);
    return;
  }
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

// Eight samples of z from j on into v, z being head followed by body and zeros.
[[gnu::always_inline]] inline void joined_samples(const float* head, int head_length,
                                                  const float* body, int body_length, int j,
                                                  float* v) {
  for (int l = 0; l < width; ++l) {
    const int at = j + l;
    v[l] = at < head_length                 ? head[at]
           : at - head_length < body_length ? body[at - head_length]
                                            : 0.0f;
  }
}

// Phases r .. r + 7 of columns i .. i + 7: the samples of each column (d apart) turned into the
// phases' rows. Straight from the body where every sample read lies in it.
[[gnu::always_inline]] inline void split_block(const float* head, int head_length,
                                               const float* body, int body_length, int d,
                                               int stride, int i, int r, float* phases) {
  const float* rows[width];
  float joined[width][width];
  const int from = i * d + r;
  const int to = (i + width - 1) * d + r + width;
  if (from >= head_length && to - head_length <= body_length) {
    for (int c = 0; c < width; ++c) rows[c] = body + (from - head_length) + c * d;
  } else {
    for (int c = 0; c < width; ++c) {
      joined_samples(head, head_length, body, body_length, from + c * d, joined[c]);
      rows[c] = joined[c];
    }
  }
  Lanes block[width];
  lanes::load_columns(rows, 0, block);
  const int count = std::min(width, d - r);
  for (int t = 0; t < count; ++t) {
    store(phases + static_cast<size_t>(r + t) * stride + i, block[t]);
  }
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
      split_block(head, head_length, body, body_length, d, stride, i, r, phases);
    }
  }
  // The rows' ends: zeros.
  for (int r = 0; r < d; ++r) {
    std::fill(phases + static_cast<size_t>(r) * stride + columns,
              phases + static_cast<size_t>(r + 1) * stride, 0.0f);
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
