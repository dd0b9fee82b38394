#pragma once
// The vectors the kernels compute in, and the few operations on them that every kernel uses. For
// the kernels' sources only: everything here is inlined whole into the functions that use it.

#include <algorithm>
#include <cstring>

#include "pitch/kernels.h"

// On x86-64 an AVX2 version and a default (SSE2) version of each kernel are built, chosen by a
// resolver that runs while the program is being loaded; under the thread sanitizer that is before
// its runtime exists, so such builds keep one, and Windows programs have no such resolver. Other
// processors (ARM64: NEON) get one version, the compiler splitting the eight-lane vectors into the
// vectors the target has. Each lane's arithmetic is the same in every version, so the results are
// too. The versions chosen at load time only call helpers that take and give pointers, which are
// inlined whole: clang refuses 32-byte vectors passed or returned by value in the default clone.
#if defined(__x86_64__) && !defined(__SANITIZE_THREAD__) && !defined(_WIN32)
#define TAVLENOR_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define TAVLENOR_VECTOR_CLONES
#endif

namespace tavlenor::pitch::lanes {

// Eight floats; arithmetic on them works lane by lane with the rounding of the scalar operations
// (and without fused multiply-adds: the library is built with -ffp-contract=off).
typedef float Lanes __attribute__((vector_size(32)));
// Four and two doubles, four floats.
typedef double Doubles __attribute__((vector_size(32)));
typedef float Half __attribute__((vector_size(16)));
constexpr int width = kernel_width;

[[gnu::always_inline]] inline Lanes load(const float* p) {
  Lanes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

[[gnu::always_inline]] inline void store(float* p, Lanes v) { std::memcpy(p, &v, sizeof v); }

[[gnu::always_inline]] inline Lanes broadcast(float x) { return Lanes{} + x; }

// Lane l holds rows[l][i] (the last row repeated in the lanes from count on).
[[gnu::always_inline]] inline Lanes gather(const float* const* rows, int count, int i) {
  Lanes v;
  for (int l = 0; l < width; ++l) v[l] = rows[std::min(l, count - 1)][i];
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

// Eight consecutive floats of each of eight rows from i on, as columns: out[t][l] = rows[l][i + t].
// The halves are loaded straight into place, which spares the transpose its cross-half step.
[[gnu::always_inline]] inline void load_columns(const float* const* rows, int i, Lanes* out) {
  Lanes r[width];
  for (int l = 0; l < 4; ++l) {
    Half lo;
    Half hi;
    std::memcpy(&lo, rows[l] + i, sizeof lo);
    std::memcpy(&hi, rows[l + 4] + i, sizeof hi);
    r[l] = __builtin_shufflevector(lo, hi, 0, 1, 2, 3, 4, 5, 6, 7);
    std::memcpy(&lo, rows[l] + i + 4, sizeof lo);
    std::memcpy(&hi, rows[l + 4] + i + 4, sizeof hi);
    r[l + 4] = __builtin_shufflevector(lo, hi, 0, 1, 2, 3, 4, 5, 6, 7);
  }
  // r[l] holds rows l and l + 4 of columns 0..3, r[l + 4] of columns 4..7: a 4 x 4 transpose in
  // each half gives the columns.
  for (int h = 0; h < 2; ++h) {
    const Lanes* q = r + 4 * h;
    const Lanes t0 = __builtin_shufflevector(q[0], q[1], 0, 8, 1, 9, 4, 12, 5, 13);
    const Lanes t1 = __builtin_shufflevector(q[0], q[1], 2, 10, 3, 11, 6, 14, 7, 15);
    const Lanes t2 = __builtin_shufflevector(q[2], q[3], 0, 8, 1, 9, 4, 12, 5, 13);
    const Lanes t3 = __builtin_shufflevector(q[2], q[3], 2, 10, 3, 11, 6, 14, 7, 15);
    // Lanes 0..3 of column c come from rows 0..3, lanes 4..7 from rows 4..7.
    Lanes* o = out + 4 * h;
    o[0] = __builtin_shufflevector(t0, t2, 0, 1, 8, 9, 4, 5, 12, 13);
    o[1] = __builtin_shufflevector(t0, t2, 2, 3, 10, 11, 6, 7, 14, 15);
    o[2] = __builtin_shufflevector(t1, t3, 0, 1, 8, 9, 4, 5, 12, 13);
    o[3] = __builtin_shufflevector(t1, t3, 2, 3, 10, 11, 6, 7, 14, 15);
  }
}

}  // namespace tavlenor::pitch::lanes
