#pragma once
// The argument scan the commands share: options that take a value, options that are flags, and
// positional arguments in a fixed order.

#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>

#include "cli/commands.h"

namespace tavlenor::cli {

struct ValueOption {
  std::string_view name;
  const char** value;  // set to the argument after the name
};

struct FlagOption {
  std::string_view name;
  bool* set;
};

// Fills the options and, in order, the positional slots. False when an option is unknown, given
// twice or missing its value, or when there are more positional arguments than slots; which of
// them are required is the caller's to check.
bool scan_arguments(Args args, std::span<const ValueOption> values,
                    std::initializer_list<const char**> positionals,
                    std::span<const FlagOption> flags = {});
inline bool scan_arguments(Args args, std::initializer_list<ValueOption> values,
                           std::initializer_list<const char**> positionals,
                           std::initializer_list<FlagOption> flags = {}) {
  return scan_arguments(args, std::span(values.begin(), values.size()), positionals,
                        std::span(flags.begin(), flags.size()));
}

// A syllable number counted from 1, as `list` counts the syllables in time order.
std::optional<int> syllable_number(const char* text);

// A time in seconds: a plain decimal number, finite.
std::optional<float> seconds_value(const char* text);

}  // namespace tavlenor::cli
