#include "support/wave_builder.h"

namespace tavlenor::testing {
namespace {

void put_le(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

}  // namespace

std::string chunk(const std::string& id, const std::string& payload) {
  std::string out = id;
  put_le(out, static_cast<uint32_t>(payload.size()), 4);
  out += payload;
  if (payload.size() % 2 != 0) out.push_back('\0');
  return out;
}

std::string wave_bytes(const WaveSpec& spec, const std::vector<uint8_t>& data) {
  const uint16_t align =
      spec.block_align.value_or(static_cast<uint16_t>(spec.channels * ((spec.bits + 7) / 8)));
  const uint32_t avg = spec.bytes_per_second.value_or(spec.sample_rate * align);
  std::string fmt;
  put_le(fmt, spec.format_tag, 2);
  put_le(fmt, spec.channels, 2);
  put_le(fmt, spec.sample_rate, 4);
  put_le(fmt, avg, 4);
  put_le(fmt, align, 2);
  put_le(fmt, spec.bits, 2);

  std::string body = "WAVE" + chunk("fmt ", fmt) + spec.chunks_before_data;
  if (!spec.omit_data_chunk) {
    body += "data";
    put_le(body, spec.data_size.value_or(static_cast<uint32_t>(data.size())), 4);
    body.append(data.begin(), data.end());
  }
  std::string out = "RIFF";
  put_le(out, static_cast<uint32_t>(body.size()), 4);
  return out + body;
}

std::vector<uint8_t> pcm16(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> out;
  out.reserve(samples.size() * 2);
  for (int16_t s : samples) {
    out.push_back(static_cast<uint8_t>(s & 0xff));
    out.push_back(static_cast<uint8_t>((static_cast<uint16_t>(s) >> 8) & 0xff));
  }
  return out;
}

std::vector<uint8_t> pcm16_frames(int frames, int channels,
                                  int16_t (*value)(int frame, int channel)) {
  std::vector<int16_t> samples;
  samples.reserve(static_cast<size_t>(frames) * channels);
  for (int f = 0; f < frames; ++f) {
    for (int c = 0; c < channels; ++c) samples.push_back(value(f, c));
  }
  return pcm16(samples);
}

}  // namespace tavlenor::testing
