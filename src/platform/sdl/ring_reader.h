#pragma once
// What the audio callback does with the looping buffer: copies the bytes from the play position
// on, wrapping round at the end, into the device's block, converting on the way the samples SDL
// has no format for (24-bit integers, 64-bit floats, A-law and mu-law). Plain code without SDL,
// so that it can be tested alone.

#include <cstdint>

namespace tavlenor::platform {

// How the ring's samples become the device's.
enum class RingCoding {
  copy,             // the ring's bytes as they are
  widen24,          // 24-bit integer -> 32-bit integer with a zero low byte (3 bytes -> 4)
  double_to_float,  // 64-bit float -> 32-bit float (8 bytes -> 4)
  alaw,             // A-law -> 16-bit integer (1 byte -> 2)
  mulaw,            // mu-law -> 16-bit integer (1 byte -> 2)
};

// Fills `out_bytes` bytes of `out` from the ring of `ring_bytes` bytes starting at `position`
// and returns the position after what was consumed.
uint32_t read_ring(const uint8_t* ring, uint32_t ring_bytes, uint32_t position, RingCoding coding,
                   uint8_t* out, uint32_t out_bytes);

// The same with the width of one sample in the ring: 1, 2 or 4 are copied as they are; 3 becomes
// a 32-bit sample with a zero low byte, so the ring gives three bytes for every four written.
uint32_t read_ring(const uint8_t* ring, uint32_t ring_bytes, uint32_t position,
                   uint32_t sample_bytes, uint8_t* out, uint32_t out_bytes);

}  // namespace tavlenor::platform
