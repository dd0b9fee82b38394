/*
 * Copies a looping byte buffer into an output block from a play position on and returns the
 * position for the next call, so the caller keeps the only state. Plain copies go in runs; the
 * other codings go one sample at a time through a small scratch array, with a pair of widths
 * setting how far each side moves.
 */
#include "platform/sdl/ring_reader.h"

#include <algorithm>
#include <cstring>

#include "platform/g711.h"

namespace tavlenor::platform {
namespace {

struct Widths {
  uint32_t in;
  uint32_t out;
};

Widths widths(RingCoding coding) {
  switch (coding) {
    case RingCoding::widen24:
      return {3, 4};
    case RingCoding::double_to_float:
      return {8, 4};
    case RingCoding::alaw:
    case RingCoding::mulaw:
      return {1, 2};
    case RingCoding::copy:
      break;
  }
  return {1, 1};
}

// One sample of the ring (`in` holds its bytes) written as the device's sample.
void convert(RingCoding coding, const uint8_t* in, uint8_t* out) {
  switch (coding) {
    case RingCoding::widen24:
      // The low byte comes first: ring bytes 56 34 12 (0x123456) become 00 56 34 12 (0x12345600),
      // with the sign still in the top byte.
      out[0] = 0;
      std::memcpy(out + 1, in, 3);
      return;
    case RingCoding::double_to_float: {
      double x;
      std::memcpy(&x, in, sizeof x);
      const auto f = static_cast<float>(x);
      std::memcpy(out, &f, sizeof f);
      return;
    }
    case RingCoding::alaw:
    case RingCoding::mulaw: {
      const int16_t v = coding == RingCoding::alaw ? alaw_to_linear(in[0]) : mulaw_to_linear(in[0]);
      out[0] = static_cast<uint8_t>(v & 0xFF);
      out[1] = static_cast<uint8_t>((static_cast<uint16_t>(v) >> 8) & 0xFF);
      return;
    }
    case RingCoding::copy:
      out[0] = in[0];
      return;
  }
}

}  // namespace

uint32_t read_ring(const uint8_t* ring, uint32_t ring_bytes, uint32_t position, RingCoding coding,
                   uint8_t* out, uint32_t out_bytes) {
  if (ring_bytes == 0) {
    std::memset(out, 0, out_bytes);
    return 0;
  }
  position %= ring_bytes;
  if (coding == RingCoding::copy) {
    while (out_bytes > 0) {
      // A run ends with the ring or the block, so a long block repeats the ring: 10 bytes from a
      // 4-byte ring at position 3 go as 1, 4, 4, 1.
      const uint32_t n = std::min(out_bytes, ring_bytes - position);
      std::memcpy(out, ring + position, n);
      out += n;
      out_bytes -= n;
      position = (position + n) % ring_bytes;
    }
    return position;
  }
  const Widths w = widths(coding);
  uint8_t sample[8];
  uint32_t i = 0;
  for (; i + w.out <= out_bytes; i += w.out) {
    // Byte by byte, because a sample may straddle the ring's end.
    for (uint32_t k = 0; k < w.in; ++k) {
      sample[k] = ring[position];
      position = position + 1 == ring_bytes ? 0 : position + 1;
    }
    convert(coding, sample, out + i);
  }
  // A tail too short for a whole sample is zeroed and takes nothing from the ring.
  std::memset(out + i, 0, out_bytes - i);
  return position;
}

uint32_t read_ring(const uint8_t* ring, uint32_t ring_bytes, uint32_t position,
                   uint32_t sample_bytes, uint8_t* out, uint32_t out_bytes) {
  return read_ring(ring, ring_bytes, position,
                   sample_bytes == 3 ? RingCoding::widen24 : RingCoding::copy, out, out_bytes);
}

}  // namespace tavlenor::platform
