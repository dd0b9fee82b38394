#pragma once
// The time axis as the mouse and the scroll bar see it: client x to seconds and frames, the
// scroll units (64 envelope blocks each), and the regions of the client area.

#include <cstdint>

#include "core/document.h"
#include "platform/window.h"
#include "ui/geometry.h"

namespace tavlenor::ui {

// The time under client x: ((x - first_x) * blocks_per_pixel + scroll_pos * 64) * block_seconds.
float x_to_seconds(const TimeAxis& axis, int x);

// The frame under client x on the frame clock `clock` (its frame of x_to_seconds).
int32_t frame_under_x(const TimeAxis& axis, const FrameClock& clock, int x);

// One view width in scroll units.
int32_t scroll_page(const TimeAxis& axis);

// The scroll position that shows the end of the recording at the right edge.
int32_t scroll_limit(const TimeAxis& axis);

// `scroll_pos` kept on the recording: from its start to the scroll limit (0 when the whole
// recording fits in the view), so that the view shows no time before 0 or after the end.
int32_t scroll_on_recording(const TimeAxis& axis, int64_t scroll_pos);

// The scroll units of one line step: a quarter of blocks_per_pixel, at least 1.
int32_t scroll_line_step(const TimeAxis& axis);

// The scroll position that puts `seconds` near the view's centre column (377 in the smallest
// window).
int32_t centred_scroll_pos(const TimeAxis& axis, float seconds);
// The same for the middle of a..b.
int32_t selection_centre_scroll(const TimeAxis& axis, float a, float b);

// The scroll position that puts `seconds` under client x (as near as the scroll units of 64
// blocks allow), kept from the start of the recording to the scroll limit: a zoom about the
// pointer.
int32_t scroll_keeping(const TimeAxis& axis, float seconds, int x);

// Where the view scrolls to on `request` (with the thumb's `position`): a line, a page or the
// thumb, kept on the recording; the other requests leave it where it is.
int32_t scrolled_position(const TimeAxis& axis, platform::ScrollRequest request, int position);

// The scroll bar for the view at the axis's scroll position: its range widened to hold a position
// beyond the limits.
platform::ScrollBarState scroll_bar_state(const TimeAxis& axis);

// Whether client x is in the hot zone of a stored edge (a selection or syllable edge position):
// less than three pixels from the panels' column of the edge.
inline bool hits_edge(const WindowGeometry& g, int32_t edge, int x) {
  const int64_t at = int64_t{g.waveform.x} + edge;
  return at - g.px(3) < x && x < at + g.px(3);
}

// The waveform, F0 and volume panels (client y, inclusive bounds).
inline bool in_curve_panel(const WindowGeometry& g, int y) {
  const auto in = [y](const PanelGeometry& p) { return y >= p.y && y <= p.bottom(); };
  return in(g.waveform) || in(g.f0) || in(g.volume);
}

inline bool in_syllable_lane(const WindowGeometry& g, int y) {
  return y >= g.syllables.y && y <= g.syllables.bottom();
}

// The columns in which a press counts.
inline bool in_press_columns(const WindowGeometry& g, int x) {
  return x >= g.waveform.x && x <= g.waveform.right();
}

}  // namespace tavlenor::ui
