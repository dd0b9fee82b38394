#include "audio/sample_decoding.h"

#include <cstring>

#include "platform/g711.h"

namespace tavlenor {
namespace {

// A signed little-endian integer of `Bytes` bytes.
template <int Bytes>
int32_t signed_le(const uint8_t* p) {
  uint32_t v = 0;
  for (int b = 0; b < Bytes; ++b) v |= uint32_t{p[b]} << (8 * b);
  // Moves the sign bit to the top, then back with the sign extended.
  return static_cast<int32_t>(v << (32 - 8 * Bytes)) >> (32 - 8 * Bytes);
}

template <int Bytes>
void decode_integers(const uint8_t* in, size_t samples, float* out) {
  constexpr float kScale = 1.0f / static_cast<float>(int64_t{1} << (8 * Bytes - 1));
  for (size_t i = 0; i < samples; ++i) {
    out[i] = static_cast<float>(signed_le<Bytes>(in + i * Bytes)) * kScale;
  }
}

}  // namespace

std::optional<SampleFrameLayout> sample_frame_layout(const WaveFormat& format) {
  if (format.nChannels == 0 || format.nBlockAlign % format.nChannels != 0) return std::nullopt;
  SampleFrameLayout layout;
  layout.coding = sample_coding(format);
  layout.channels = format.nChannels;
  layout.sample_bytes = static_cast<uint16_t>(format.nBlockAlign / format.nChannels);
  const uint32_t width = layout.sample_bytes;
  if (format.wBitsPerSample == 0 || format.wBitsPerSample > width * 8) return std::nullopt;
  switch (layout.coding) {
    case SampleCoding::ieee_float:
      if (width != 4 && width != 8) return std::nullopt;
      break;
    case SampleCoding::alaw:
    case SampleCoding::mulaw:
      if (width != 1) return std::nullopt;
      break;
    case SampleCoding::integer:
      if (width < 1 || width > 4) return std::nullopt;
      break;
  }
  return layout;
}

void decode_samples(const SampleFrameLayout& layout, const uint8_t* in, size_t samples,
                    float* out) {
  switch (layout.coding) {
    case SampleCoding::ieee_float:
      if (layout.sample_bytes == 4) {
        std::memcpy(out, in, samples * sizeof(float));
      } else {
        for (size_t i = 0; i < samples; ++i) {
          double x;
          std::memcpy(&x, in + i * sizeof x, sizeof x);
          out[i] = static_cast<float>(x);
        }
      }
      return;
    case SampleCoding::alaw:
    case SampleCoding::mulaw: {
      const bool alaw = layout.coding == SampleCoding::alaw;
      for (size_t i = 0; i < samples; ++i) {
        const int16_t v = alaw ? platform::alaw_to_linear(in[i]) : platform::mulaw_to_linear(in[i]);
        out[i] = static_cast<float>(v) * (1.0f / 32768.0f);
      }
      return;
    }
    case SampleCoding::integer:
      break;
  }
  switch (layout.sample_bytes) {
    case 1:
      for (size_t i = 0; i < samples; ++i) {
        out[i] = static_cast<float>(int{in[i]} - 128) * (1.0f / 128.0f);
      }
      return;
    case 2:
      decode_integers<2>(in, samples, out);
      return;
    case 3:
      decode_integers<3>(in, samples, out);
      return;
    default:
      decode_integers<4>(in, samples, out);
      return;
  }
}

}  // namespace tavlenor
