#pragma once
// FLAC files of any sample width, written with libFLAC's encoder, for the widths libsndfile does
// not write (12, 20 and 32 bits among them).

#include <FLAC/stream_encoder.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tavlenor::testing {

// Writes interleaved `samples` (of `channels` channels, each within `width` bits) as a FLAC file.
inline bool write_flac(const std::string& path, int channels, int rate, int width,
                       const std::vector<int32_t>& samples) {
  FLAC__StreamEncoder* encoder = FLAC__stream_encoder_new();
  if (encoder == nullptr) return false;
  FLAC__stream_encoder_set_channels(encoder, static_cast<unsigned>(channels));
  FLAC__stream_encoder_set_bits_per_sample(encoder, static_cast<unsigned>(width));
  FLAC__stream_encoder_set_sample_rate(encoder, static_cast<unsigned>(rate));
  FLAC__stream_encoder_set_compression_level(encoder, 5);
  bool ok = FLAC__stream_encoder_init_file(encoder, path.c_str(), nullptr, nullptr) ==
            FLAC__STREAM_ENCODER_INIT_STATUS_OK;
  ok = ok && FLAC__stream_encoder_process_interleaved(
                 encoder, samples.data(), static_cast<unsigned>(samples.size() / channels));
  ok = FLAC__stream_encoder_finish(encoder) && ok;
  FLAC__stream_encoder_delete(encoder);
  return ok;
}

}  // namespace tavlenor::testing
