#pragma once
// The display envelope of a run of sample blocks: per block the largest and the smallest value,
// 0 included (the zero line is always inside the envelope), as the bytes the views draw.

#include <algorithm>
#include <cstdint>

#include "core/analysis_constants.h"

namespace tavlenor {

// The envelope byte of an extreme `value` when 2^`shift` is full scale: 65 - ((value * 65) >>
// shift), 1 for the positive full scale, 65 for the zero line, 130 for the negative full scale
// (65 being kEnvelopeZeroLevel).
inline uint8_t envelope_byte(int value, int shift) {
  return static_cast<uint8_t>(kEnvelopeZeroLevel - ((value * kEnvelopeZeroLevel) >> shift));
}

// The larger distance of a block's two envelope bytes from the zero line: the block's largest
// magnitude in envelope units, 0..kEnvelopeZeroLevel.
inline uint8_t envelope_peak(uint8_t high, uint8_t low) {
  return static_cast<uint8_t>(
      std::max(kEnvelopeZeroLevel - int{high}, int{low} - kEnvelopeZeroLevel));
}

// Widens the envelopes high[b] and low[b] of `blocks` blocks by those of other values at the same
// places (`other_high`, `other_low`), and writes the other values' own peaks (envelope_peak) to
// peaks[b].
void widen_envelopes(const uint8_t* other_high, const uint8_t* other_low, int32_t blocks,
                     uint8_t* high, uint8_t* low, uint8_t* peaks);

// Scans `blocks` consecutive blocks of `block_frames` values each from `values` (and, when `also`
// is not null, the values at the same places in `also`, which widen each block's extremes too)
// and writes each block's envelope bytes to high[b] and low[b]. Every value lies within
// -2^shift .. 2^shift - 1; `shift` is 15 (16-bit scale) or 7 (8-bit samples).
void scan_blocks(const int16_t* values, const int16_t* also, int32_t block_frames, int32_t blocks,
                 int shift, uint8_t* high, uint8_t* low);

}  // namespace tavlenor
