#pragma once
// The open recording as the loader found it: the WAVE file's format and data chunk, the zoom
// geometry, the two display envelopes, the analysed channel's peaks and the signal the tracker
// reads. Written only by the WAVE loader (core/wave: load_wave, reattach_wave, reattach_wave_at)
// on the main thread; everything else reads it.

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

// The format tags of the codings the loader takes.
inline constexpr uint16_t kTagPcm = 0x0001;
inline constexpr uint16_t kTagFloat = 0x0003;
inline constexpr uint16_t kTagAlaw = 0x0006;
inline constexpr uint16_t kTagMulaw = 0x0007;

// How a recording's samples are coded: the loader, playback and the tools all go by this.
enum class SampleCoding : uint8_t {
  integer,     // PCM: unsigned 8-bit, signed 16-bit and wider, little-endian
  ieee_float,  // 32- or 64-bit little-endian floating point, full scale +-1
  alaw,        // 8-bit A-law
  mulaw,       // 8-bit mu-law
};

// The coding of a format the loader took (integer PCM for every tag but the three others).
inline SampleCoding sample_coding(const WaveFormat& format) {
  switch (format.wFormatTag) {
    case kTagFloat:
      return SampleCoding::ieee_float;
    case kTagAlaw:
      return SampleCoding::alaw;
    case kTagMulaw:
      return SampleCoding::mulaw;
    default:
      return SampleCoding::integer;
  }
}

// The coding's name as the tools print it: "pcm", "float", "a-law" or "mu-law".
inline const char* sample_coding_name(SampleCoding coding) {
  switch (coding) {
    case SampleCoding::ieee_float:
      return "float";
    case SampleCoding::alaw:
      return "a-law";
    case SampleCoding::mulaw:
      return "mu-law";
    case SampleCoding::integer:
      break;
  }
  return "pcm";
}

// Which channel of a recording the tracker and the volume curve read, as asked before a load.
// 0, 1, ...: that channel. kDefaultChannel: the second channel (a mono file's only one, a surround
// file's centre), or another when that one is silent or holds no voice (core/channel_choice).
// kMixedChannels: the mean of all channels.
inline constexpr int32_t kDefaultChannel = -2;
inline constexpr int32_t kMixedChannels = -1;

// Where a WAVE file's samples lie and how they are coded.
struct WaveChunk {
  WaveFormat wave_format;
  int32_t data_size = 0;      // bytes of the data chunk (-1: more than 32 bits hold)
  int32_t data_offset = 0;    // file offset of its first byte
  uint32_t channel_mask = 0;  // the speakers its format chunk names (EXTENSIBLE), 0 for none
};

struct Recording : WaveChunk {
  int32_t analysed_channel = 0;  // what the loader read, or kMixedChannels
  // The default channel, when it was silent (or, with replaced_unvoiced_channel, held no voice
  // beside a louder channel that has one) and another was read instead; -1 otherwise.
  int32_t replaced_silent_channel = -1;
  bool replaced_unvoiced_channel = false;
  bool mix_cancels = false;  // the channels of a mix cancel out (opposite phase): it is silent
  std::vector<uint8_t> envelope_high;  // per block, 1..65 (1 = positive full scale)
  std::vector<uint8_t> envelope_low;   // per block, 65..130
  // Per block, the largest magnitude of the analysed channel (or of the mix) alone, in envelope
  // units (0..65): what the volume curve averages. Empty when the envelopes show nothing but the
  // analysed values (a mono file, or the first channel analysed), whose magnitudes are the same.
  std::vector<uint8_t> analysed_peaks;
  pitch::SignalBuffer signal;
  float duration = 0;  // seconds
  int32_t max_zoom = 0;
  int32_t block_count = 0;
  float block_seconds = 0;
};

}  // namespace tavlenor
