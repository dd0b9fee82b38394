#include "core/block_scan.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tavlenor {
namespace {

struct Extremes {
  int max = 0;
  int min = 0;
};

Extremes scan_scalar(const int16_t* values, int32_t count, Extremes e) {
  for (int32_t i = 0; i < count; ++i) {
    e.max = std::max<int>(e.max, values[i]);
    e.min = std::min<int>(e.min, values[i]);
  }
  return e;
}

void scan_one(const int16_t* values, const int16_t* also, int32_t count, int shift, uint8_t* high,
              uint8_t* low) {
  Extremes e = scan_scalar(values, count, {});
  if (also != nullptr) e = scan_scalar(also, count, e);
  *high = envelope_byte(e.max, shift);
  *low = envelope_byte(e.min, shift);
}

#if defined(__SSE2__)

__m128i load(const int16_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }
__m128i load_bytes(const uint8_t* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}
void store_bytes(uint8_t* at, __m128i bytes) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(at), bytes);
}

struct Lanes {
  __m128i most;
  __m128i least;
};

// The lane-wise extremes of one block of at least eight values, widening `lanes`: eight at a
// time from the start, and the last eight, which overlap the others when the count is no multiple
// of eight (changing no extreme). `kLoads` (2 to 4): blocks of at most 8 * kLoads values, read
// with that many loads; 0: blocks of any length, read in a loop. `kSkipFirst`: the first eight are
// in `lanes` already.
template <int kLoads, bool kSkipFirst>
inline Lanes lanes_of(const int16_t* values, int32_t count, Lanes lanes) {
  const __m128i last = load(values + count - 8);
  lanes.most = _mm_max_epi16(lanes.most, last);
  lanes.least = _mm_min_epi16(lanes.least, last);
  const int32_t loads = kLoads > 0 ? kLoads - 1 : (count - 1) / 8;
  for (int32_t k = kSkipFirst ? 1 : 0; k < loads; ++k) {
    const __m128i next = load(values + 8 * k);
    lanes.most = _mm_max_epi16(lanes.most, next);
    lanes.least = _mm_min_epi16(lanes.least, next);
  }
  return lanes;
}

template <int kLoads, bool kAlso>
inline Lanes block_lanes(const int16_t* values, const int16_t* also, int32_t count) {
  const __m128i first = load(values);
  Lanes lanes = lanes_of<kLoads, true>(values, count, {first, first});
  if constexpr (kAlso) lanes = lanes_of<kLoads, false>(also, count, lanes);
  return lanes;
}

// The largest lane of each of a, b, c, d, e, f, g, h, in lanes 0..7 of the result.
__m128i pair16(__m128i a, __m128i b) {
  return _mm_max_epi16(_mm_unpacklo_epi16(a, b), _mm_unpackhi_epi16(a, b));
}
__m128i pair32(__m128i a, __m128i b) {
  return _mm_max_epi16(_mm_unpacklo_epi32(a, b), _mm_unpackhi_epi32(a, b));
}
__m128i pair64(__m128i a, __m128i b) {
  return _mm_max_epi16(_mm_unpacklo_epi64(a, b), _mm_unpackhi_epi64(a, b));
}

// Four blocks at a time: their lane maxima and the complements of their lane minima (the largest
// complement is the complement of the smallest value) are reduced together, and the eight extremes
// become envelope bytes side by side.
template <int kLoads, bool kAlso>
void scan_four(const int16_t* values, const int16_t* also, int32_t block_frames, int shift,
               uint8_t* high, uint8_t* low) {
  const __m128i ones = _mm_set1_epi16(-1);
  const int32_t n = block_frames;
  const Lanes l0 = block_lanes<kLoads, kAlso>(values, also, n);
  const Lanes l1 = block_lanes<kLoads, kAlso>(values + n, also + n, n);
  const Lanes l2 = block_lanes<kLoads, kAlso>(values + 2 * n, also + 2 * n, n);
  const Lanes l3 = block_lanes<kLoads, kAlso>(values + 3 * n, also + 3 * n, n);
  const __m128i maxima4 = pair32(pair16(l0.most, l1.most), pair16(l2.most, l3.most));
  const __m128i flipped4 =
      pair32(pair16(_mm_xor_si128(l0.least, ones), _mm_xor_si128(l1.least, ones)),
             pair16(_mm_xor_si128(l2.least, ones), _mm_xor_si128(l3.least, ones)));
  const __m128i reduced = pair64(maxima4, flipped4);
  // Lanes 0..3: the maxima, at least 0; lanes 4..7: the minima, at most 0.
  const __m128i zero = _mm_setzero_si128();
  const __m128i maxima = _mm_max_epi16(reduced, zero);
  const __m128i minima = _mm_min_epi16(_mm_xor_si128(reduced, ones), zero);
  __m128i extremes = _mm_unpacklo_epi64(maxima, _mm_unpackhi_epi64(minima, minima));
  // (v * 65) >> shift is the high half of (v * 2^(15 - shift)) * 130, exactly: the scaled value
  // stays within 16 bits because |v| <= 2^shift.
  extremes = _mm_sll_epi16(extremes, _mm_cvtsi32_si128(15 - shift));
  const __m128i bytes =
      _mm_sub_epi16(_mm_set1_epi16(65), _mm_mulhi_epi16(extremes, _mm_set1_epi16(130)));
  const __m128i packed = _mm_packus_epi16(bytes, bytes);
  const auto highs = static_cast<uint32_t>(_mm_cvtsi128_si32(packed));
  const auto lows = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(packed, 4)));
  std::memcpy(high, &highs, 4);
  std::memcpy(low, &lows, 4);
}

#endif

}  // namespace

void widen_envelopes(const uint8_t* other_high, const uint8_t* other_low, int32_t blocks,
                     uint8_t* high, uint8_t* low, uint8_t* peaks) {
  // An envelope byte falls as its extreme grows: the wider extreme is the smaller high byte and
  // the larger low byte.
  int32_t b = 0;
#if defined(__SSE2__)
  const __m128i zero_line = _mm_set1_epi8(kEnvelopeZeroLevel);
  for (; b + 16 <= blocks; b += 16) {
    const __m128i oh = load_bytes(other_high + b);
    const __m128i ol = load_bytes(other_low + b);
    store_bytes(high + b, _mm_min_epu8(load_bytes(high + b), oh));
    store_bytes(low + b, _mm_max_epu8(load_bytes(low + b), ol));
    store_bytes(peaks + b,
                _mm_max_epu8(_mm_subs_epu8(zero_line, oh), _mm_subs_epu8(ol, zero_line)));
  }
#endif
  for (; b < blocks; ++b) {
    high[b] = std::min(high[b], other_high[b]);
    low[b] = std::max(low[b], other_low[b]);
    peaks[b] = envelope_peak(other_high[b], other_low[b]);
  }
}

void scan_blocks(const int16_t* values, const int16_t* also, int32_t block_frames, int32_t blocks,
                 int shift, uint8_t* high, uint8_t* low) {
  int32_t b = 0;
#if defined(__SSE2__)
  if (block_frames >= 8) {
    // The one variant this run of blocks needs, chosen once.
    using Four = void (*)(const int16_t*, const int16_t*, int32_t, int, uint8_t*, uint8_t*);
    const int loads = block_frames <= 32 ? (block_frames + 7) / 8 : 0;
    const bool two = also != nullptr;
    const Four four = loads == 1 || loads == 2 ? (two ? scan_four<2, true> : scan_four<2, false>)
                      : loads == 3             ? (two ? scan_four<3, true> : scan_four<3, false>)
                      : loads == 4             ? (two ? scan_four<4, true> : scan_four<4, false>)
                                               : (two ? scan_four<0, true> : scan_four<0, false>);
    const int16_t* const second = also == nullptr ? values : also;
    for (; b + 4 <= blocks; b += 4) {
      const size_t at = static_cast<size_t>(b) * static_cast<size_t>(block_frames);
      four(values + at, second + at, block_frames, shift, high + b, low + b);
    }
  }
#endif
  for (; b < blocks; ++b) {
    const size_t at = static_cast<size_t>(b) * static_cast<size_t>(block_frames);
    scan_one(values + at, also == nullptr ? nullptr : also + at, block_frames, shift, high + b,
             low + b);
  }
}

}  // namespace tavlenor
