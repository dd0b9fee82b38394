#pragma once
// The samples of a WAVE file's data as a sound output takes them: interleaved floats, full scale
// +-1. The same for every backend.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/recording.h"

namespace tavlenor {

// How a sample frame of the data is laid out: `channels` samples of `sample_bytes` bytes each
// (the frame's bytes over its channels), coded as `coding`.
struct SampleFrameLayout {
  SampleCoding coding = SampleCoding::integer;
  uint16_t channels = 0;
  uint16_t sample_bytes = 0;

  uint32_t frame_bytes() const { return uint32_t{channels} * sample_bytes; }
};

// The layout of `format`'s frames, or nothing when they cannot be played: no channels, a frame
// that does not split into them, more bits than a sample's bytes hold, or a width the coding does
// not come in (integers of 1 to 4 bytes, floats of 4 or 8, A-law and mu-law of 1). Integers of
// fewer bits than their bytes hold (20 in 3 bytes) play as the full width.
std::optional<SampleFrameLayout> sample_frame_layout(const WaveFormat& format);

// Decodes `samples` samples of `layout` from `in` into `out`: unsigned 8-bit about 128, signed
// wider integers scaled by their full width, floats as they are, A-law and mu-law expanded to 16
// bits first.
void decode_samples(const SampleFrameLayout& layout, const uint8_t* in, size_t samples, float* out);

}  // namespace tavlenor
