#pragma once
// The two logarithmic 8-bit telephone codings that WAVE files may hold (A-law and mu-law),
// expanded to 16-bit linear samples. Used by the loader and by the sound backend.

#include <cstdint>

namespace tavlenor::platform {

inline int16_t alaw_to_linear(uint8_t byte) {
  const int a = byte ^ 0x55;
  const int exponent = (a >> 4) & 0x07;
  int magnitude = ((a & 0x0F) << 4) + 8;
  if (exponent != 0) magnitude = (magnitude + 0x100) << (exponent - 1);
  return static_cast<int16_t>((a & 0x80) ? magnitude : -magnitude);
}

inline int16_t mulaw_to_linear(uint8_t byte) {
  const int u = ~byte & 0xFF;
  const int exponent = (u >> 4) & 0x07;
  const int magnitude = ((((u & 0x0F) << 3) + 0x84) << exponent) - 0x84;
  return static_cast<int16_t>((u & 0x80) ? -magnitude : magnitude);
}

}  // namespace tavlenor::platform
