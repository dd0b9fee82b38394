/*
 * Turns command-line words into flags, option values and positionals in one pass, storing pointers
 * to the argument text, and parses numbers strictly, so that trailing characters make a value
 * invalid.
 */
#include "cli/arguments.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace tavlenor::cli {

bool scan_arguments(Args args, std::span<const ValueOption> values,
                    std::initializer_list<const char**> positionals,
                    std::span<const FlagOption> flags) {
  auto next_slot = positionals.begin();
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view a = args[i];
    const FlagOption* flag = nullptr;
    for (const FlagOption& f : flags) {
      if (a == f.name) flag = &f;
    }
    const ValueOption* option = nullptr;
    for (const ValueOption& v : values) {
      if (a == v.name) option = &v;
    }
    if (flag != nullptr) {
      *flag->set = true;
    } else if (option != nullptr) {
      // A value pointer must be null beforehand, since non-null means the option was already
      // given. The next word is taken whatever it looks like, so "-1.5" can be a value.
      if (i + 1 >= args.size() || *option->value != nullptr) return false;
      *option->value = args[++i];
    } else if (a.starts_with("-") || next_slot == positionals.end()) {
      // Slots filled before a failure keep their values.
      return false;
    } else {
      **next_slot++ = args[i];
    }
  }
  // Missing positionals still give true; their slots stay untouched.
  return true;
}

std::optional<int> syllable_number(const char* text) {
  int n = 0;
  const char* end = text + std::strlen(text);
  const auto [rest, error] = std::from_chars(text, end, n);
  // "12x" stops at the x, "0" is below the first number, and overflow sets the error.
  if (error != std::errc{} || rest != end || n < 1) return std::nullopt;
  return n;
}

std::optional<float> seconds_value(const char* text) {
  float value = 0;
  const char* end = text + std::strlen(text);
  const auto [rest, error] = std::from_chars(text, end, value, std::chars_format::fixed);
  // The fixed format refuses "1e3" by stopping at the e but still parses "inf" and "nan", hence
  // the finite test. Negative values pass.
  if (error != std::errc{} || rest != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace tavlenor::cli
