#pragma once
// The time axis as the mouse and the scroll bar see it: client x to seconds and frames, the
// scroll units (64 envelope blocks each), and the regions of the client area.

#include <cstdint>

#include "core/document.h"

namespace tavlenor::ui {

// Client x 34 is the first data column of every panel.
inline constexpr int kFirstDataX = 34;

// The time under client x: ((x - 34) * blocks_per_pixel + scroll_pos * 64) * block_seconds.
float x_to_seconds(const VoiceDocument& document, int x);
// The frame under client x (time_to_frame of x_to_seconds, on the document's frame clock).
int32_t frame_under_x(const VoiceDocument& document, int x);

// One view width in scroll units.
int32_t scroll_page(const VoiceDocument& document);
// The scroll position that shows the end of the recording at the right edge.
int32_t scroll_limit(const VoiceDocument& document);
// The scroll units of one line step: a quarter of blocks_per_pixel, at least 1.
int32_t scroll_line_step(const VoiceDocument& document);
// The scroll position that puts `seconds` near view column 377, the middle of the view.
int32_t centred_scroll_pos(const VoiceDocument& document, float seconds);

// Whether client x is in the hot zone of a stored edge (a selection or syllable edge position).
inline bool hits_edge(int32_t edge, int x) {
  return int64_t{edge} + 30 < x && x < int64_t{edge} + 36;
}
// The waveform, F0 and volume panels (client y, inclusive bounds).
inline bool in_curve_panel(int y) {
  return (y >= 27 && y <= 157) || (y >= 312 && y <= 414) || (y >= 459 && y <= 550);
}
inline bool in_syllable_lane(int y) { return y >= 227 && y <= 257; }
// The columns in which a press counts.
inline bool in_press_columns(int x) { return x >= 33 && x <= 788; }

}  // namespace tavlenor::ui
