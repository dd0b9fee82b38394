#pragma once
// Measures of a played tone for the tests: its fundamental's frequency and its peak.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavlenor::testing {

// The fundamental's frequency over samples [from, to) of `s` at `rate`: from the first to the last
// rising zero crossing, (crossings - 1) periods; 0 with fewer than two. A tone whose harmonics
// fall as 1/k^2 crosses zero rising once a period.
template <typename Sample>
double measured_hz(const std::vector<Sample>& s, uint32_t rate, size_t from, size_t to) {
  double first = -1, last = -1;
  int crossings = 0;
  for (size_t i = from + 1; i < std::min(to, s.size()); ++i) {
    const double a = s[i - 1];
    const double b = s[i];
    if (a < 0 && b >= 0) {
      const double at = static_cast<double>(i - 1) + a / (a - b);
      if (first < 0) first = at;
      last = at;
      ++crossings;
    }
  }
  if (crossings < 2) return 0;
  return (crossings - 1) * static_cast<double>(rate) / (last - first);
}

// The largest magnitude over samples [from, to) of `s`.
template <typename Sample>
double peak(const std::vector<Sample>& s, size_t from, size_t to) {
  double p = 0;
  for (size_t i = from; i < std::min(to, s.size()); ++i) {
    p = std::max(p, std::abs(static_cast<double>(s[i])));
  }
  return p;
}

}  // namespace tavlenor::testing
