#include "platform/sdl/ring_reader.h"

#include <algorithm>
#include <cstring>

namespace tavlenor::platform {

uint32_t read_ring(const uint8_t* ring, uint32_t ring_bytes, uint32_t position,
                   uint32_t sample_bytes, uint8_t* out, uint32_t out_bytes) {
  if (ring_bytes == 0) {
    std::memset(out, 0, out_bytes);
    return 0;
  }
  position %= ring_bytes;
  if (sample_bytes != 3) {
    while (out_bytes > 0) {
      const uint32_t n = std::min(out_bytes, ring_bytes - position);
      std::memcpy(out, ring + position, n);
      out += n;
      out_bytes -= n;
      position = (position + n) % ring_bytes;
    }
    return position;
  }
  for (uint32_t i = 0; i + 4 <= out_bytes; i += 4) {
    out[i] = 0;
    for (uint32_t k = 1; k < 4; ++k) {
      out[i + k] = ring[position];
      position = position + 1 == ring_bytes ? 0 : position + 1;
    }
  }
  std::memset(out + (out_bytes - out_bytes % 4), 0, out_bytes % 4);
  return position;
}

}  // namespace tavlenor::platform
