#pragma once
// The program's integer conversions: rounding as the exports and the time axis round, and the
// truncations of the view arithmetic, all defined for any value a document can bring (a scroll
// position far outside the recording, an F0 doubled past every limit).

#include <cmath>
#include <cstdint>
#include <limits>

namespace tavlenor {

// Truncation toward zero, saturating at the int32 limits; NaN gives 0.
inline int32_t trunc_to_int(double x) {
  if (std::isnan(x)) return 0;
  if (x >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (x <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(x);
}

// Division rounded toward minus infinity (the divisor is positive).
inline int64_t floor_div(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

// Rounding to the nearest integer with halves away from zero, decided on the first decimal digit;
// saturating at the int32 limits, NaN gives 0.
inline int32_t round_half_away(double x) {
  constexpr double lo = std::numeric_limits<int32_t>::min();
  constexpr double hi = std::numeric_limits<int32_t>::max();
  if (std::isnan(x)) return 0;
  if (x <= lo) return std::numeric_limits<int32_t>::min();
  if (x >= hi) return std::numeric_limits<int32_t>::max();
  const auto whole = static_cast<int64_t>(x);
  if (x >= 0) {
    const auto tenths = static_cast<int64_t>(10 * x);
    return static_cast<int32_t>(tenths % 10 >= 5 ? whole + 1 : whole);
  }
  const auto tenths = static_cast<int64_t>(-10 * x);
  return static_cast<int32_t>(tenths % 10 >= 5 ? whole - 1 : whole);
}

inline int32_t clamp_to_int(int64_t x) {
  if (x > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (x < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(x);
}

}  // namespace tavlenor
