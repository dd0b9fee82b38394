#include "io/smfbuf.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/document_fixture.h"

namespace tavlenor {
namespace {

using Buffer = ::tavlenor::SmfBuffer;

class SmfBuffer : public ::testing::Test {
 protected:
  void fresh() { buffer = std::make_unique<Buffer>(); }
  std::vector<uint8_t> stored() const { return {buffer->data(), buffer->data() + buffer->used()}; }

  std::unique_ptr<Buffer> buffer = std::make_unique<Buffer>();
};

TEST_F(SmfBuffer, ANewBufferIsEmptyAndMayGrowToTheLengthOfAMidiTrack) {
  EXPECT_EQ(buffer->used(), 0);
  EXPECT_GT(buffer->capacity(), 0u);
  // The 32-bit track length counts the stream and the four bytes of the end of track.
  EXPECT_EQ(kSmfLimit, int64_t{4294967291});
}

TEST_F(SmfBuffer, GrowsFarPastTwoMegabytes) {
  constexpr int32_t kBytes = 5 * 1024 * 1024 + 3;
  for (int32_t i = 0; i < kBytes; ++i) ASSERT_TRUE(buffer->put_byte(i * 7));
  ASSERT_EQ(buffer->used(), kBytes);
  ASSERT_EQ(buffer->bytes().size(), size_t{kBytes});
  for (int32_t i = 0; i < kBytes; i += 4099) ASSERT_EQ(buffer->data()[i], (i * 7) & 0xFF) << i;
}

TEST_F(SmfBuffer, VariableLengthQuantities) {
  const std::pair<uint32_t, std::vector<uint8_t>> cases[] = {
      {0, {0x00}},
      {0x7F, {0x7F}},
      {0x80, {0x81, 0x00}},
      {0x2000, {0xC0, 0x00}},
      {0x3FFF, {0xFF, 0x7F}},
      {0x4000, {0x81, 0x80, 0x00}},
      {16392, {0x81, 0x80, 0x08}},
      {0x1FFFFF, {0xFF, 0xFF, 0x7F}},
      {0x200000, {0x81, 0x80, 0x80, 0x00}},
      {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
  };
  for (const auto& [value, bytes] : cases) {
    fresh();
    EXPECT_TRUE(buffer->put_varlen(value));
    EXPECT_EQ(stored(), bytes) << value;
  }
}

TEST_F(SmfBuffer, LinesEndWithASingleLineFeed) {
  EXPECT_TRUE(buffer->put_line(""));
  EXPECT_TRUE(buffer->put_line("L0=\"\x82\xA9\""));
  EXPECT_EQ(stored(), (std::vector<uint8_t>{0x0A, 'L', '0', '=', '"', 0x82, 0xA9, '"', 0x0A}));
}

TEST_F(SmfBuffer, ABytePutKeepsItsLowEightBits) {
  EXPECT_TRUE(buffer->put_byte(0x1FF));
  EXPECT_TRUE(buffer->put_byte(-1));
  EXPECT_EQ(stored(), (std::vector<uint8_t>{0xFF, 0xFF}));
}

// The limit lowered (as tests may) to a size past the first allocation.
constexpr int32_t kLimit = 200'000;

TEST_F(SmfBuffer, HoldsExactlyItsLimitThenRefusesEachByteAndRemembersIt) {
  buffer = std::make_unique<Buffer>(kLimit);
  for (int32_t i = 0; i < kLimit; ++i) ASSERT_TRUE(buffer->put_byte(i));
  EXPECT_FALSE(buffer->overflowed());
  EXPECT_FALSE(buffer->put_byte(1));
  EXPECT_TRUE(buffer->overflowed());
  EXPECT_EQ(buffer->used(), kLimit);
  EXPECT_EQ(buffer->data()[kLimit - 1], (kLimit - 1) & 0xFF);
}

TEST_F(SmfBuffer, ALineThatDoesNotFitIsStoredUpToTheLimit) {
  buffer = std::make_unique<Buffer>(kLimit);
  for (int32_t i = 0; i < kLimit - 3; ++i) buffer->put_byte('x');
  EXPECT_FALSE(buffer->put_line("abcdef"));
  EXPECT_TRUE(buffer->overflowed());
  EXPECT_EQ(buffer->used(), kLimit);
  EXPECT_EQ(buffer->data()[kLimit - 3], 'a');
  EXPECT_EQ(buffer->data()[kLimit - 1], 'c');
  EXPECT_FALSE(buffer->put_varlen(0x4000));
  EXPECT_EQ(buffer->used(), kLimit);
}

TEST_F(SmfBuffer, EveryExportHasABufferOfItsOwn) {
  buffer->put_line("abc");
  const Buffer other;
  EXPECT_EQ(other.used(), 0);
  EXPECT_TRUE(other.bytes().empty());
  EXPECT_EQ(stored(), (std::vector<uint8_t>{'a', 'b', 'c', 0x0A}));
}

}  // namespace
}  // namespace tavlenor
