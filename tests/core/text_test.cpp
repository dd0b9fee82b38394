#include "core/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace tavlenor {
namespace {

TEST(ParseNumber, TakesOnlyAWholePlainDecimalNumber) {
  struct Case {
    const char* text;
    std::optional<double> value;
  };
  const Case cases[] = {
      {"440", 440.0},
      {"-1.5", -1.5},
      {"0.25", 0.25},
      {"2e3", 2000.0},
      {".5", 0.5},
      {"", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"+1", std::nullopt},
      {"1x", std::nullopt},
      {"inf", std::nullopt},
      {"nan", std::nullopt},
      {"0x10", std::nullopt},
      {"1e999", std::nullopt},
      {"-", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_number(c.text), c.value) << '"' << c.text << '"';
}

TEST(LeadingNumber, ReadsTheNumberAnEditBoxStartsWith) {
  struct Case {
    const char* text;
    double value;
  };
  const Case cases[] = {
      {"80", 80.0}, {"  +80Hz", 80.0}, {"-3.5", -3.5}, {"abc", 0.0},    {"", 0.0},
      {".", 0.0},   {"inf", 0.0},      {"0x40", 0.0},  {"1e-999", 0.0}, {"1e999", INFINITY},
  };
  for (const Case& c : cases) EXPECT_EQ(leading_number(c.text), c.value) << '"' << c.text << '"';
}

TEST(EditBoxPrefix, KeepsNineteenBytes) {
  EXPECT_EQ(edit_box_prefix("12345678901234567890123"), "1234567890123456789");
  EXPECT_EQ(edit_box_prefix("short"), "short");
}

}  // namespace
}  // namespace tavlenor
