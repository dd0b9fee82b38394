#pragma once
// Drawing the views: the view state's surfaces from the view caches, the F0 scale and the labels.
// The client area is composed from them in ui/composition.h.

#include <cstdint>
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

// The ruler's tick step in seconds for `column_seconds` per column.
float ruler_step(float column_seconds);

// Draws `text` (UTF-8) in the label font with its top-left corner at (x, y).
void draw_label(platform::TextPainter& text, platform::Raster& target, std::string_view utf8, int x,
                int y, platform::Rgb colour);

// Redraws the Hz scale beside the F0 panel from the view's F0 display range.
void draw_f0_scale(ViewState& view, platform::TextPainter& text, platform::Window& window);

// What the selection looks like to the renderer: sel_start..sel_end (seconds, either order) and
// the selected syllable entry (-1 for none).
struct Selection {
  float sel_start = 0;
  float sel_end = 0;
  int32_t selected_syllable = -1;
};

// Redraws the waveform, ruler, syllable, F0 and volume surfaces, invalidates what changed in them
// and returns the edge positions the mouse code hit-tests.
HitZones render_views(const VoiceDocument& document, ViewState& view, platform::TextPainter& text,
                      platform::Window& window, const Selection& selection);

}  // namespace tavlenor::ui
