/*
 * Checks both decoders with four pairs of codes that differ only in the top bit, which flips the
 * sign of the result.
 */
#include "platform/g711.h"

#include <gtest/gtest.h>

namespace tavlenor::platform {
namespace {

TEST(G711, ExpandsToTheStandardLinearValues) {
  struct Case {
    uint8_t code;
    int16_t alaw;
    int16_t mulaw;
  };
  // Reference values of the ITU-T G.711 expansion.
  for (const Case& c : {Case{0xD5, 8, 716}, Case{0x55, -8, -716}, Case{0xAA, 32256, 5372},
                        Case{0x2A, -32256, -5372}, Case{0x80, 5504, 32124},
                        Case{0x00, -5504, -32124}, Case{0xFF, 848, 0}, Case{0x7F, -848, 0}}) {
    // The cast to int makes a failure print the code as a number, not a character.
    EXPECT_EQ(alaw_to_linear(c.code), c.alaw) << int{c.code};
    EXPECT_EQ(mulaw_to_linear(c.code), c.mulaw) << int{c.code};
  }
}

}  // namespace
}  // namespace tavlenor::platform
