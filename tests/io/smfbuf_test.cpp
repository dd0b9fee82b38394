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

TEST_F(SmfBuffer, BeginGivesAnEmptyZeroFilledBufferOfTwoMegabytes) {
  document->smfbuf[5] = 7;
  document->smfbuf_used = 9;
  smf_begin(*document);
  EXPECT_EQ(kSmfSize, 2097152);
  ASSERT_EQ(document->smfbuf.size(), size_t{kSmfSize});
  EXPECT_EQ(document->smfbuf_used, 0);
  EXPECT_EQ(document->smfbuf[5], 0);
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

TEST_F(SmfBuffer, HoldsExactlyItsCapacityThenRefusesEachByteWithTheMessage) {
  for (int32_t i = 0; i < kSmfSize; ++i) ASSERT_TRUE(smf_put_byte(*document, i));
  EXPECT_TRUE(fakes.dialogs.messages.empty());
  EXPECT_FALSE(smf_put_byte(*document, 1));
  EXPECT_EQ(document->smfbuf_used, kSmfSize);
  ASSERT_EQ(fakes.dialogs.messages.size(), 1u);
  EXPECT_EQ(fakes.dialogs.messages[0].text, "smfbuf wroted over smfsize!");
  EXPECT_EQ(fakes.dialogs.messages[0].caption, "Tavlenor");
  EXPECT_EQ(fakes.dialogs.messages[0].owner, Owner::main_window);
  EXPECT_EQ(document->smfbuf[kSmfSize - 1], (kSmfSize - 1) & 0xFF);
}

TEST_F(SmfBuffer, ALineThatDoesNotFitIsStoredUpToTheCapacity) {
  for (int32_t i = 0; i < kSmfSize - 3; ++i) smf_put_byte(*document, 'x');
  EXPECT_FALSE(smf_put_line(*document, "abcdef"));
  EXPECT_EQ(document->smfbuf_used, kSmfSize);
  EXPECT_EQ(document->smfbuf[kSmfSize - 3], 'a');
  EXPECT_EQ(document->smfbuf[kSmfSize - 1], 'c');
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
