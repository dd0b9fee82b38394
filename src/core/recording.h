#pragma once
// The open recording as the loader found it: the WAVE file's format and data chunk, the zoom
// geometry, the two display envelopes and the signal the tracker reads. Written only by the WAVE
// loader (core/wave: load_wave, reattach_wave) on the main thread; everything else reads it.

#include <cstdint>
#include <vector>

#include "pitch/records.h"

namespace tavlenor {

// Format of a WAVE file (the PCM wave format record).
struct WaveFormat {
  uint16_t wFormatTag = 0;
  uint16_t nChannels = 0;
  uint32_t nSamplesPerSec = 0;
  uint32_t nAvgBytesPerSec = 0;
  uint16_t nBlockAlign = 0;
  uint16_t wBitsPerSample = 0;
  uint16_t cbSize = 0;

  bool operator==(const WaveFormat&) const = default;
};

// The silence of a format's sample bytes: the unsigned midpoint for 8-bit data, zero bytes for
// every wider sample.
inline uint8_t silence_byte(const WaveFormat& format) {
  return format.wBitsPerSample == 8 ? 128 : 0;
}

struct Recording {
  WaveFormat wave_format;
  int32_t data_size = 0;    // bytes of the data chunk
  int32_t data_offset = 0;  // file offset of its first byte
  std::vector<uint8_t> envelope_high;  // per block, 1..65 (1 = positive full scale)
  std::vector<uint8_t> envelope_low;   // per block, 65..130
  pitch::SignalBuffer signal;
  float duration = 0;  // seconds
  int32_t max_zoom = 0;
  int32_t block_count = 0;
  float block_seconds = 0;
};

}  // namespace tavlenor
