#include "ui/lyric_edit.h"

#include <algorithm>
#include <cstring>

#include "core/numeric.h"
#include "platform/cp932.h"

namespace tavlenor::ui {

namespace {

// The lane draws a box over rows 5 .. 24 of its surface, two columns right of its view column.
constexpr int kBoxTop = 5;
constexpr int kBoxBottom = 25;
constexpr int kBoxOffset = 2;

}  // namespace

platform::Rect lyric_edit_area(const TimeAxis& axis, float start_seconds, float end_seconds) {
  const float t0 = axis.start_seconds();
  const float a = axis.seconds_per_column();
  const int lane_left = kSyllablePanel.x + kBoxOffset;
  const int lane_right = kSyllablePanel.x + kSyllablePanel.width;
  int left = lane_left;
  int right = lane_right;
  if (a > 0) {
    left = kSyllablePanel.x + kBoxOffset + std::max(trunc_to_int((start_seconds - t0) / a), 0);
    right = kSyllablePanel.x + kBoxOffset +
            std::min(trunc_to_int((end_seconds - t0) / a), kVisibleColumns);
  }
  if (right - left < kLyricEditMinWidth) right = left + kLyricEditMinWidth;
  if (right > lane_right) {
    left = std::max(lane_left, left - (right - lane_right));
    right = lane_right;
  }
  return {left, kSyllablePanel.y + kBoxTop, right, kSyllablePanel.y + kBoxBottom};
}

std::string lyric_text_of(const Syllable& syllable) {
  return platform::cp932_to_utf8_lossy(
      std::string(syllable.lyric, strnlen(syllable.lyric, sizeof syllable.lyric)));
}

}  // namespace tavlenor::ui
