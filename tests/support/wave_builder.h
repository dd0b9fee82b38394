#pragma once
// Builds WAVE files byte by byte for tests, including malformed ones.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavlenor::testing {

struct WaveSpec {
  uint16_t format_tag = 1;
  uint16_t channels = 1;
  uint32_t sample_rate = 44100;
  uint16_t bits = 16;
  std::optional<uint16_t> block_align;       // default: channels * bytes per sample
  std::optional<uint32_t> bytes_per_second;  // default: sample_rate * block_align
  std::optional<uint32_t> data_size;         // default: the size of the data given
  std::string chunks_before_data;            // raw bytes between the format and data chunks
  bool omit_data_chunk = false;

  WaveSpec& with_format_tag(uint16_t v) {
    format_tag = v;
    return *this;
  }
  WaveSpec& with_channels(uint16_t v) {
    channels = v;
    return *this;
  }
  WaveSpec& with_sample_rate(uint32_t v) {
    sample_rate = v;
    return *this;
  }
  WaveSpec& with_bits(uint16_t v) {
    bits = v;
    return *this;
  }
  WaveSpec& with_block_align(uint16_t v) {
    block_align = v;
    return *this;
  }
  WaveSpec& with_bytes_per_second(uint32_t v) {
    bytes_per_second = v;
    return *this;
  }
  WaveSpec& with_data_size(uint32_t v) {
    data_size = v;
    return *this;
  }
  WaveSpec& with_chunks_before_data(std::string v) {
    chunks_before_data = std::move(v);
    return *this;
  }
  WaveSpec& without_data_chunk() {
    omit_data_chunk = true;
    return *this;
  }
};

std::string wave_bytes(const WaveSpec& spec, const std::vector<uint8_t>& data);

std::vector<uint8_t> pcm16(const std::vector<int16_t>& samples);
// `frames` frames of a 16-bit signal given per frame and channel.
std::vector<uint8_t> pcm16_frames(int frames, int channels,
                                  int16_t (*value)(int frame, int channel));
// A raw chunk: four-character id, little-endian size and the payload (padded to even length).
std::string chunk(const std::string& id, const std::string& payload);

}  // namespace tavlenor::testing
