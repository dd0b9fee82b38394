#pragma once
// Drawing the views: the view state's surfaces from the view caches, the F0 scale and the labels.
// The client area is composed from them in ui/composition.h.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/document.h"
#include "platform/raster.h"
#include "platform/text_painter.h"
#include "platform/window.h"
#include "ui/view_state.h"

namespace tavlenor::ui {

// Where the views meet the time axis: the view start time T0, the seconds per column A and the
// first visible cache column p.
struct ViewAxis {
  float start_seconds = 0;   // T0
  float column_seconds = 0;  // A
  int32_t first_column = 0;  // p
};

ViewAxis view_axis(const TimeAxis& axis);

// The ruler's tick step in seconds for `column_seconds` per column (the table).
float ruler_step(float column_seconds);

// The step the ruler draws with: the table's step, or, where labels as wide as `text` draws them
// would come closer than a few pixels at that step, the next larger step of the table's series
// (..., 1, 2.5, 5, 10, 25, 50 s, then whole minutes: 1, 2, 5, 10, 20, 30, 60 ...) whose labels keep
// apart; a table step of a minute or more is taken as the next whole minutes. `longest_seconds` is
// the largest time the ruler has to label (the end of the recording or of the view), which fixes
// the widest label. At `scale` device pixels per window pixel a column spans 1/scale of a window
// pixel: the table is read for the window pixel.
float ruler_label_step(float column_seconds, float longest_seconds,
                       const platform::TextPainter& text, int scale);

// A ruler label at ticks `step` seconds apart: the time in seconds as "%7.3f", or, for a step of
// a minute or more, as minutes and seconds "mm:ss" (the minutes go on past 99: "120:00").
std::string ruler_label(float seconds, float step = 0);

// Draws the ticks and labels of the view `axis` into the (cleared) ruler surface, for a
// recording of `recording_seconds`, at `scale` device pixels per window pixel. The view spans the
// surface's columns but its last.
void draw_ruler(platform::Raster& ruler, platform::TextPainter& text, const ViewAxis& axis,
                float recording_seconds, int scale);

// Draws `text` (UTF-8) in the label font with its top-left corner at (x, y).
void draw_label(platform::TextPainter& text, platform::Raster& target, std::string_view utf8, int x,
                int y, platform::Rgb colour);

// Redraws the Hz scale beside the F0 panel from the view's F0 display range, for the view's
// geometry.
void draw_f0_scale(ViewState& view, platform::TextPainter& text, platform::Window& window);

// What the selection looks like to the renderer: sel_start..sel_end (seconds, either order), the
// selected syllable entry (-1 for none), and the syllable whose note bar is being dragged to
// another key (-1 for none).
struct Selection {
  float sel_start = 0;
  float sel_end = 0;
  int32_t selected_syllable = -1;
  int32_t dragged_note_syllable = -1;
  int32_t dragged_note_key = 0;
};

// Lays the views out for `geometry` (a window of another size or scale): surfaces of its panels'
// sizes, nothing of them shown yet, so that the next render draws them whole; the zoom, the
// scroll position and the F0 range stay. True when the cache's columns have to be rebuilt.
bool lay_out_views(ViewState& view, const WindowGeometry& geometry);

// Redraws the waveform, ruler, syllable, F0 (with the note bars of the view's keys) and volume
// surfaces, invalidates what changed in them and returns the edge positions the mouse code
// hit-tests.
HitZones render_views(const VoiceDocument& document, ViewState& view, platform::TextPainter& text,
                      platform::Window& window, const Selection& selection);

}  // namespace tavlenor::ui
