#pragma once
// Integer conversions of the view arithmetic that stay defined for any value a document can bring
// (a scroll position far outside the recording, an F0 doubled past every limit).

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

inline int32_t clamp_to_int(int64_t x) {
  if (x > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (x < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(x);
}

}  // namespace tavlenor
