#include "core/block_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace tavlenor {
namespace {

// The envelope bytes of each block, value by value.
void reference_scan(const std::vector<int16_t>& values, const std::vector<int16_t>* also,
                    int32_t block_frames, int32_t blocks, int shift, std::vector<uint8_t>& high,
                    std::vector<uint8_t>& low) {
  for (int32_t b = 0; b < blocks; ++b) {
    int most = 0;
    int least = 0;
    for (int32_t i = b * block_frames; i < (b + 1) * block_frames; ++i) {
      const auto at = static_cast<size_t>(i);
      most = std::max<int>(most, values[at]);
      least = std::min<int>(least, values[at]);
      if (also != nullptr) {
        most = std::max<int>(most, (*also)[at]);
        least = std::min<int>(least, (*also)[at]);
      }
    }
    high[static_cast<size_t>(b)] = static_cast<uint8_t>(65 - ((most * 65) >> shift));
    low[static_cast<size_t>(b)] = static_cast<uint8_t>(65 - ((least * 65) >> shift));
  }
}

// Values of a few kinds, so that blocks of every size see all-positive, all-negative and mixed
// runs, the full-scale ends and the zero line.
std::vector<int16_t> values_for(size_t count, int shift, std::mt19937& random) {
  const int top = (1 << shift) - 1;
  const int bottom = -(1 << shift);
  std::uniform_int_distribution<int> any(bottom, top);
  std::uniform_int_distribution<int> kind(0, 5);
  std::vector<int16_t> v(count);
  for (size_t i = 0; i < count;) {
    const int k = kind(random);
    const size_t run = std::min<size_t>(count - i, 1 + static_cast<size_t>(any(random) & 31));
    for (size_t j = 0; j < run; ++j, ++i) {
      int x = any(random);
      if (k == 0) x = std::abs(x) % (top + 1);         // positive
      if (k == 1) x = -(std::abs(x) % (top + 1)) - 1;  // negative
      if (k == 2) x = j % 2 == 0 ? top : bottom;       // full scale
      if (k == 3) x = 0;                               // silence
      v[i] = static_cast<int16_t>(x);
    }
  }
  return v;
}

TEST(BlockScan, EveryBlockSizeAndCountGivesTheExtremesOfItsOwnValues) {
  std::mt19937 random(15);
  for (const int shift : {15, 7}) {
    for (int32_t block_frames = 1; block_frames <= 41; ++block_frames) {
      for (int32_t blocks : {0, 1, 2, 3, 4, 5, 7, 8, 9, 13, 64, 67}) {
        const size_t count = static_cast<size_t>(block_frames) * static_cast<size_t>(blocks);
        const std::vector<int16_t> values = values_for(count, shift, random);
        const std::vector<int16_t> also = values_for(count, shift, random);
        for (const bool with_also : {false, true}) {
          const size_t n = static_cast<size_t>(blocks);
          // One byte past the end on each side stays untouched.
          std::vector<uint8_t> high(n + 1, 0xEE);
          std::vector<uint8_t> low(n + 1, 0xEE);
          std::vector<uint8_t> want_high(n + 1, 0xEE);
          std::vector<uint8_t> want_low(n + 1, 0xEE);
          scan_blocks(values.data(), with_also ? also.data() : nullptr, block_frames, blocks, shift,
                      high.data(), low.data());
          reference_scan(values, with_also ? &also : nullptr, block_frames, blocks, shift,
                         want_high, want_low);
          ASSERT_EQ(high, want_high) << "shift " << shift << ", " << block_frames << " x " << blocks
                                     << (with_also ? ", two series" : "");
          ASSERT_EQ(low, want_low) << "shift " << shift << ", " << block_frames << " x " << blocks
                                   << (with_also ? ", two series" : "");
        }
        // Each series alone, the second widened by the first: the envelopes of both, and the
        // first one's own peaks.
        const size_t n = static_cast<size_t>(blocks);
        std::vector<uint8_t> own_high(n + 1, 0xEE);
        std::vector<uint8_t> own_low(n + 1, 0xEE);
        std::vector<uint8_t> high(n + 1, 0xEE);
        std::vector<uint8_t> low(n + 1, 0xEE);
        std::vector<uint8_t> peaks(n + 1, 0xEE);
        scan_blocks(values.data(), nullptr, block_frames, blocks, shift, own_high.data(),
                    own_low.data());
        scan_blocks(also.data(), nullptr, block_frames, blocks, shift, high.data(), low.data());
        widen_envelopes(own_high.data(), own_low.data(), blocks, high.data(), low.data(),
                        peaks.data());
        std::vector<uint8_t> want_high(n + 1, 0xEE);
        std::vector<uint8_t> want_low(n + 1, 0xEE);
        reference_scan(values, &also, block_frames, blocks, shift, want_high, want_low);
        ASSERT_EQ(high, want_high) << block_frames << " x " << blocks << ", widened";
        ASSERT_EQ(low, want_low) << block_frames << " x " << blocks << ", widened";
        for (size_t b = 0; b < n; ++b) {
          ASSERT_EQ(peaks[b], std::max(65 - own_high[b], own_low[b] - 65)) << b;
        }
        ASSERT_EQ(peaks[n], 0xEE);
      }
    }
  }
}

TEST(BlockScan, FullScaleAndSilenceGiveTheEnvelopeEnds) {
  struct Case {
    int16_t value;
    int shift;
    uint8_t high;
    uint8_t low;
  };
  const Case cases[] = {
      {32767, 15, 1, 65}, {-32768, 15, 65, 130}, {0, 15, 65, 65},   {-1, 15, 65, 66},
      {1, 15, 65, 65},    {504, 15, 65, 65},     {505, 15, 64, 65}, {127, 7, 1, 65},
      {-128, 7, 65, 130}, {-1, 7, 65, 66},
  };
  for (const Case& c : cases) {
    for (const int32_t block_frames : {3, 8, 12, 17}) {
      const std::vector<int16_t> values(static_cast<size_t>(block_frames) * 4, c.value);
      uint8_t high[4];
      uint8_t low[4];
      scan_blocks(values.data(), nullptr, block_frames, 4, c.shift, high, low);
      for (int b = 0; b < 4; ++b) {
        EXPECT_EQ(high[b], c.high) << c.value << " in blocks of " << block_frames;
        EXPECT_EQ(low[b], c.low) << c.value << " in blocks of " << block_frames;
      }
    }
  }
}

}  // namespace
}  // namespace tavlenor
