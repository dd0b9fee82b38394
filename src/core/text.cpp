/*
 * Reads decimal numbers from text through std::from_chars, which ignores the locale. One reader
 * takes the number the text begins with and falls back to 0; the other takes the whole text or
 * nothing.
 */
#include "core/text.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace tavlenor {

double leading_number(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const std::string_view number = text.substr(i);
  const auto is_digit = [](char ch) { return ch >= '0' && ch <= '9'; };
  // std::from_chars would also accept "inf", "nan" or a second minus sign, so a digit, or a point
  // and a digit, must come first: "--5" reads as 0.
  const bool starts_number =
      !number.empty() &&
      (is_digit(number[0]) || (number[0] == '.' && number.size() > 1 && is_digit(number[1])));
  if (!starts_number) return 0.0;
  double value = 0;
  const auto [rest, error] = std::from_chars(number.data(), number.data() + number.size(), value,
                                             std::chars_format::general);
  // On this error `value` is unchanged but `rest` is past the number, so the exponent's sign
  // decides: "1e-400" gives 0, "1e400" infinity.
  if (error == std::errc::result_out_of_range) {
    // Only an exponent can leave the range: a negative one underflows.
    const std::string_view parsed(number.data(), static_cast<size_t>(rest - number.data()));
    const size_t exponent = parsed.find_first_of("eE");
    const bool underflow = exponent != std::string_view::npos && exponent + 1 < parsed.size() &&
                           parsed[exponent + 1] == '-';
    value = underflow ? 0.0 : std::numeric_limits<double>::infinity();
  } else if (error != std::errc{}) {
    value = 0;
  }
  return negative ? -value : value;
}

std::optional<double> parse_number(std::string_view text) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [rest, error] = std::from_chars(text.data(), end, value, std::chars_format::general);
  // Empty text is an error already; isfinite turns down "inf" and "nan", which from_chars accepts.
  if (error != std::errc{} || rest != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace tavlenor
