#include "io/smfbuf.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/document_fixture.h"

namespace tavlenor {
namespace {

using platform::Owner;

class SmfBuffer : public ::testing::Test {
 protected:
  void SetUp() override { smf_begin(*document); }
  std::vector<uint8_t> stored() const {
    return {document->smfbuf.begin(), document->smfbuf.begin() + document->smfbuf_used};
  }

  testing::FakePorts fakes;
  std::unique_ptr<VoiceDocument> document = fakes.started_document();
};

TEST_F(SmfBuffer, BeginGivesAnEmptyBufferThatMayGrowToTheLengthOfAMidiTrack) {
  smf_put_line(*document, "abc");
  smf_begin(*document);
  EXPECT_TRUE(document->smfbuf.empty());
  EXPECT_EQ(document->smfbuf_used, 0);
  // The 32-bit track length counts the stream and the four bytes of the end of track.
  EXPECT_EQ(document->smfbuf_limit, int64_t{4294967291});
}

TEST_F(SmfBuffer, GrowsFarPastTwoMegabytes) {
  constexpr int32_t kBytes = 5 * 1024 * 1024 + 3;
  for (int32_t i = 0; i < kBytes; ++i) ASSERT_TRUE(smf_put_byte(*document, i * 7));
  EXPECT_TRUE(fakes.dialogs.messages.empty());
  ASSERT_EQ(document->smfbuf_used, kBytes);
  ASSERT_EQ(document->smfbuf.size(), size_t{kBytes});
  for (int32_t i = 0; i < kBytes; i += 4099) ASSERT_EQ(document->smfbuf[i], (i * 7) & 0xFF) << i;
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
    smf_begin(*document);
    EXPECT_TRUE(smf_put_varlen(*document, value));
    EXPECT_EQ(stored(), bytes) << value;
  }
}

TEST_F(SmfBuffer, LinesEndWithASingleLineFeed) {
  EXPECT_TRUE(smf_put_line(*document, ""));
  EXPECT_TRUE(smf_put_line(*document, "L0=\"\x82\xA9\""));
  EXPECT_EQ(stored(), (std::vector<uint8_t>{0x0A, 'L', '0', '=', '"', 0x82, 0xA9, '"', 0x0A}));
}

TEST_F(SmfBuffer, ABytePutKeepsItsLowEightBits) {
  EXPECT_TRUE(smf_put_byte(*document, 0x1FF));
  EXPECT_TRUE(smf_put_byte(*document, -1));
  EXPECT_EQ(stored(), (std::vector<uint8_t>{0xFF, 0xFF}));
}

// The limit lowered (as tests may) to a size past the first allocation.
constexpr int32_t kLimit = 200'000;

TEST_F(SmfBuffer, HoldsExactlyItsLimitThenRefusesEachByteWithTheMessage) {
  document->smfbuf_limit = kLimit;
  for (int32_t i = 0; i < kLimit; ++i) ASSERT_TRUE(smf_put_byte(*document, i));
  EXPECT_TRUE(fakes.dialogs.messages.empty());
  EXPECT_FALSE(smf_put_byte(*document, 1));
  EXPECT_EQ(document->smfbuf_used, kLimit);
  ASSERT_EQ(fakes.dialogs.messages.size(), 1u);
  EXPECT_EQ(fakes.dialogs.messages[0].text, "smfbuf wroted over smfsize!");
  EXPECT_EQ(fakes.dialogs.messages[0].caption, "Tavlenor");
  EXPECT_EQ(fakes.dialogs.messages[0].owner, Owner::main_window);
  EXPECT_EQ(document->smfbuf[kLimit - 1], (kLimit - 1) & 0xFF);
}

TEST_F(SmfBuffer, ALineThatDoesNotFitIsStoredUpToTheLimit) {
  document->smfbuf_limit = kLimit;
  for (int32_t i = 0; i < kLimit - 3; ++i) smf_put_byte(*document, 'x');
  EXPECT_FALSE(smf_put_line(*document, "abcdef"));
  EXPECT_EQ(document->smfbuf_used, kLimit);
  EXPECT_EQ(document->smfbuf[kLimit - 3], 'a');
  EXPECT_EQ(document->smfbuf[kLimit - 1], 'c');
  // d, e, f and the line feed each raise the message.
  EXPECT_EQ(fakes.dialogs.messages.size(), 4u);
  EXPECT_FALSE(smf_put_varlen(*document, 0x4000));
  EXPECT_EQ(fakes.dialogs.messages.size(), 7u);
}

TEST_F(SmfBuffer, EndFreesTheBufferAndKeepsTheCount) {
  smf_put_line(*document, "abc");
  smf_end(*document);
  EXPECT_TRUE(document->smfbuf.empty());
  EXPECT_EQ(document->smfbuf.capacity(), 0u);
  EXPECT_EQ(document->smfbuf_used, 4);
}

TEST_F(SmfBuffer, APutWithoutABufferWritesNothing) {
  smf_end(*document);
  document->smfbuf_used = 0;
  EXPECT_FALSE(smf_put_byte(*document, 1));
  EXPECT_EQ(fakes.dialogs.messages.size(), 1u);
}

}  // namespace
}  // namespace tavlenor
