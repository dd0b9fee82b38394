/*
 * Places the lyric's edit box by turning the syllable's times into lane columns, clamping them to
 * the view, then widening and shifting the result to fit the lane.
 */
#include "ui/lyric_edit.h"

#include <algorithm>
#include <cstring>

#include "core/numeric.h"
#include "platform/cp932.h"

namespace tavlenor::ui {

namespace {

// The lane draws a box over rows 5 .. 24 of its surface (window pixels), two columns right of its
// view column.
constexpr int kBoxTop = 5;
constexpr int kBoxBottom = 25;
constexpr int kBoxOffset = 2;

}  // namespace

platform::Rect lyric_edit_area(const WindowGeometry& g, const TimeAxis& axis, float start_seconds,
                               float end_seconds) {
  const float t0 = axis.start_seconds();
  const float a = axis.seconds_per_column();
  const PanelGeometry& lane = g.syllables;
  const int lane_left = lane.x + kBoxOffset;
  const int lane_right = lane.right();
  int left = lane_left;
  int right = lane_right;
  // Without a positive column width the division has no meaning, and the box spans the lane.
  if (a > 0) {
    left = lane.x + kBoxOffset + std::max(trunc_to_int((start_seconds - t0) / a), 0);
    right =
        lane.x + kBoxOffset + std::min(trunc_to_int((end_seconds - t0) / a), g.visible_columns());
  }
  const int least = g.px(kLyricEditMinWidth);
  if (right - left < least) right = left + least;
  // Widening can pass the lane's end: with the lane ending at 700, a box 690..700 becomes
  // 690..754, then moves back to 636..700.
  if (right > lane_right) {
    left = std::max(lane_left, left - (right - lane_right));
    right = lane_right;
  }
  return {left, lane.y + g.px(kBoxTop), right, lane.y + g.px(kBoxBottom)};
}

std::string lyric_text_of(const Syllable& syllable) {
  // strnlen stops at the field's size, as a full field may have no terminating zero.
  return platform::cp932_to_utf8_lossy(
      std::string(syllable.lyric, strnlen(syllable.lyric, sizeof syllable.lyric)));
}

}  // namespace tavlenor::ui
