#include "auto/lyric_fill.h"

#include <algorithm>
#include <cstring>

namespace tavlenor {
namespace {

std::vector<int> in_time_order(const SyllableTable& syllables) {
  std::vector<int> order;
  for (int i = 0; i < kSyllableCapacity; ++i) {
    if (syllables[static_cast<size_t>(i)].occupied()) order.push_back(i);
  }
  std::stable_sort(order.begin(), order.end(), [&syllables](int a, int b) {
    return syllables[static_cast<size_t>(a)].start_frame <
           syllables[static_cast<size_t>(b)].start_frame;
  });
  return order;
}

}  // namespace

LyricFill plan_lyric_fill(const SyllableTable& syllables, std::span<const Mora> morae, int first) {
  const std::vector<int> order = in_time_order(syllables);
  auto from = std::find(order.begin(), order.end(), first);
  if (from == order.end()) {
    from = std::find_if(order.begin(), order.end(), [&syllables](int i) {
      return syllables[static_cast<size_t>(i)].lyric[0] == '\0';
    });
  }
  LyricFill fill;
  size_t next = 0;
  for (auto it = from; it != order.end(); ++it) {
    if (next == morae.size()) {
      ++(syllables[static_cast<size_t>(*it)].lyric[0] != '\0' ? fill.kept_lyrics
                                                              : fill.left_without);
      continue;
    }
    fill.assignments.push_back({*it, morae[next++].lyric});
  }
  fill.leftover_morae = static_cast<int>(morae.size() - next);
  return fill;
}

void apply_lyric_fill(SyllableTable& syllables, const LyricFill& fill) {
  for (const LyricAssignment& a : fill.assignments) syllables.set_lyric(a.syllable, a.lyric);
}

}  // namespace tavlenor
