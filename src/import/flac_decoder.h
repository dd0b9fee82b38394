#pragma once
// FLAC files through libFLAC, the reference decoder, for the sample widths libsndfile's FLAC
// reader refuses (it takes 8, 16 and 24 bits; FLAC has every width from 4 to 32, and recorders and
// converters write 12 and 20 bits).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "import/channel_order.h"

namespace tavlenor::import {

struct FlacInfo {
  int channels = 0;
  int sample_rate = 0;
  int bits_per_sample = 0;
};

// The stream information of a native FLAC file, or nothing when libFLAC does not take the file.
std::optional<FlacInfo> read_flac_info(const char* path);

struct FlacDecoding {
  bool ok = false;
  bool too_large = false;  // stopped: the samples would pass the limit
  std::string problem;     // libFLAC's word for what went wrong, when not ok and not too large
  int64_t frames = 0;
};

// Decodes the whole stream into interleaved little-endian samples of `bits` bits (16 or 24),
// channel k of each frame taken from the stream's channel order.source[k]. Samples no wider than
// `bits` are shifted up exactly; wider ones are rounded to `bits`. Stops, too large, when the
// samples would pass `max_bytes`.
FlacDecoding decode_flac(const char* path, int bits, const WaveChannelOrder& order,
                         size_t max_bytes, std::vector<uint8_t>& out);

}  // namespace tavlenor::import
