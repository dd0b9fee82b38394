// The samples of every coding a WAVE file may hold, as an output takes them, and the ring that
// holds them during a playback.

#include "audio/sample_decoding.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "audio/sound_ring.h"

namespace tavlenor {
namespace {

WaveFormat format(uint16_t tag, uint16_t channels, uint16_t block_align, uint16_t bits) {
  WaveFormat f;
  f.wFormatTag = tag;
  f.nChannels = channels;
  f.nSamplesPerSec = 8000;
  f.nAvgBytesPerSec = 8000u * block_align;
  f.nBlockAlign = block_align;
  f.wBitsPerSample = bits;
  return f;
}

std::vector<float> decoded(const WaveFormat& f, const std::vector<uint8_t>& bytes) {
  const auto layout = sample_frame_layout(f);
  EXPECT_TRUE(layout);
  if (!layout) return {};
  std::vector<float> out(bytes.size() / layout->sample_bytes);
  decode_samples(*layout, bytes.data(), out.size(), out.data());
  return out;
}

TEST(SampleDecoding, EveryCodingComesOutAtFullScaleOne) {
  // Unsigned 8-bit about 128.
  EXPECT_EQ(decoded(format(kTagPcm, 1, 1, 8), {0, 128, 255, 64}),
            (std::vector<float>{-1.0f, 0.0f, 127.0f / 128, -0.5f}));
  // Signed 16-, 24- and 32-bit little-endian, by their full width.
  EXPECT_EQ(decoded(format(kTagPcm, 2, 4, 16), {0x00, 0x80, 0xFF, 0x7F, 0x00, 0x40, 0xFF, 0xFF}),
            (std::vector<float>{-1.0f, 32767.0f / 32768, 0.5f, -1.0f / 32768}));
  EXPECT_EQ(decoded(format(kTagPcm, 1, 3, 24), {0xFE, 0xFF, 0xFF, 0x00, 0x00, 0xC0}),
            (std::vector<float>{-2.0f / 8388608, -0.5f}));
  EXPECT_EQ(decoded(format(kTagPcm, 1, 4, 32), {0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x20}),
            (std::vector<float>{-1.0f, 0.25f}));
  // 20 bits in three bytes play as 24.
  EXPECT_EQ(decoded(format(kTagPcm, 1, 3, 20), {0x00, 0x00, 0x40}), (std::vector<float>{0.5f}));
  // Floats as they are, 64-bit ones narrowed.
  std::vector<uint8_t> floats(8);
  const float f32[2] = {0.75f, -0.125f};
  std::memcpy(floats.data(), f32, 8);
  EXPECT_EQ(decoded(format(kTagFloat, 2, 8, 32), floats), (std::vector<float>{0.75f, -0.125f}));
  std::vector<uint8_t> doubles(16);
  const double f64[2] = {0.5, -0.25};
  std::memcpy(doubles.data(), f64, 16);
  EXPECT_EQ(decoded(format(kTagFloat, 1, 8, 64), doubles), (std::vector<float>{0.5f, -0.25f}));
  // A-law and mu-law expanded to 16 bits: 32256 and 5504, 32124 and 0.
  EXPECT_EQ(decoded(format(kTagAlaw, 1, 1, 8), {0xAA, 0x80}),
            (std::vector<float>{32256.0f / 32768, 5504.0f / 32768}));
  EXPECT_EQ(decoded(format(kTagMulaw, 2, 2, 8), {0x80, 0xFF}),
            (std::vector<float>{32124.0f / 32768, 0.0f}));
}

TEST(SampleDecoding, RefusesFramesItCannotDecode) {
  struct Case {
    const char* what;
    WaveFormat format;
  };
  for (const Case& c : {Case{"no channels", format(kTagPcm, 0, 1, 8)},
                        Case{"frame not whole samples", format(kTagPcm, 2, 3, 8)},
                        Case{"bits wider than the sample", format(kTagPcm, 1, 2, 24)},
                        Case{"no bits", format(kTagPcm, 1, 2, 0)},
                        Case{"five-byte integers", format(kTagPcm, 1, 5, 40)},
                        Case{"16-bit float", format(kTagFloat, 1, 2, 16)},
                        Case{"16-bit A-law", format(kTagAlaw, 1, 2, 16)},
                        Case{"16-bit mu-law", format(kTagMulaw, 1, 2, 16)}}) {
    EXPECT_FALSE(sample_frame_layout(c.format)) << c.what;
  }
  const auto layout = sample_frame_layout(format(kTagPcm, 3, 9, 24));
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->sample_bytes, 3);
  EXPECT_EQ(layout->frame_bytes(), 9u);
}

TEST(SoundRing, PlaysFromWhereItHasReadAndWrapsRound) {
  // Five frames of 16-bit stereo; every byte the silence 0 until written.
  SoundRing ring(*sample_frame_layout(format(kTagPcm, 2, 4, 16)), 20, 0);
  RingSpan a, b;
  ASSERT_TRUE(ring.lock(12, 16, a, b));  // frames 3 and 4, then 0 and 1
  EXPECT_EQ(a.bytes, 8u);
  EXPECT_EQ(b.bytes, 8u);
  for (uint32_t i = 0; i < 8; i += 2) {
    a.data[i + 1] = static_cast<uint8_t>(0x10 + i);  // high bytes: 0x1000 + ...
    b.data[i + 1] = static_cast<uint8_t>(0x20 + i);
  }
  std::vector<float> block(6, 9.0f);
  ring.next_block(block);  // frames 0..2: nothing written yet until unlock
  EXPECT_EQ(block, std::vector<float>(6, 0.0f));
  ring.unlock(a, b);
  ring.next_block(block);  // frames 3, 4 and 0
  const auto s = [](int high) { return static_cast<float>(high << 8) / 32768; };
  EXPECT_EQ(block, (std::vector<float>{s(0x10), s(0x12), s(0x14), s(0x16), s(0x20), s(0x22)}));
  std::vector<float> odd(5, 9.0f);  // two whole frames and half a frame, left silent
  ring.next_block(odd);             // frames 1 and 2
  EXPECT_EQ(odd, (std::vector<float>{s(0x24), s(0x26), 0.0f, 0.0f, 0.0f}));
  EXPECT_EQ(ring.offset_of(0), 0u);
  EXPECT_EQ(ring.offset_of(7), 8u);  // frame 2 of the second round
}

TEST(SoundRing, RefusesLocksOutsideTheRing) {
  SoundRing ring(*sample_frame_layout(format(kTagPcm, 1, 1, 8)), 1000, 128);
  RingSpan a, b;
  EXPECT_FALSE(ring.lock(1000, 10, a, b));
  EXPECT_FALSE(ring.lock(0, 1001, a, b));
  ASSERT_TRUE(ring.lock(0, 1000, a, b));
  EXPECT_EQ(a.bytes, 1000u);
  EXPECT_EQ(b.bytes, 0u);
  EXPECT_EQ(a.data[999], 128);  // silence until written
}

}  // namespace
}  // namespace tavlenor
