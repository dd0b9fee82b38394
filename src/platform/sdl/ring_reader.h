#pragma once
// What the audio callback does with the looping buffer: copies the bytes from the play position
// on, wrapping round at the end, into the device's block, widening 24-bit samples to 32 bits on
// the way (SDL has no 24-bit format). Plain code without SDL, so that it can be tested alone.

#include <cstdint>

namespace tavlenor::platform {

// Fills `out_bytes` bytes of `out` from the ring of `ring_bytes` bytes starting at `position`
// and returns the position after what was consumed. `sample_bytes` is the width of one sample
// in the ring: 1, 2 or 4 are copied as they are; 3 becomes a 32-bit sample with a zero low byte,
// so the ring gives three bytes for every four written.
uint32_t read_ring(const uint8_t* ring, uint32_t ring_bytes, uint32_t position,
                   uint32_t sample_bytes, uint8_t* out, uint32_t out_bytes);

}  // namespace tavlenor::platform
