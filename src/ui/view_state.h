#pragma once
// The shell's state of the views of one open document: their place on the time axis, F0 range
// and columns (the view cache), the off-screen surfaces and the hit zones the last render left
// for the mouse. Written only by the shell (src/ui), on the main thread.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/recording.h"
#include "io/note_keys.h"
#include "platform/raster.h"
#include "ui/geometry.h"
#include "ui/note_bars.h"
#include "ui/view_cache.h"

namespace tavlenor::ui {

// The off-screen images of the views, one per panel, and the selection's shading mask.
struct ViewSurfaces {
  platform::Raster waveform, ruler, syllables, f0, f0_scale, volume, selection_mask;
};

// Surfaces of the sizes of the panels of `geometry`, the mask filled with the selection colour.
ViewSurfaces create_surfaces(const WindowGeometry& geometry);

// Where the last render put the edges the mouse can grab (view columns + 2 for a syllable's
// edges as drawn in the lane, columns for the selection), in device pixels.
struct HitZones {
  int32_t sel_start_x = 0;
  int32_t sel_end_x = 0;
  int32_t syl_start_x = 0;
  int32_t syl_end_x = 0;
};

// What the waveform, F0 and volume surfaces were last drawn from: the first column, the column
// count, each visible column's cache values and the shaded columns. A render from the same
// values would draw the same pixels, so it keeps those surfaces as they are.
struct CurvesSource {
  bool drawn = false;
  int64_t first_column = 0;
  int32_t view_columns = 0;
  int64_t shade_left = 0;
  int64_t shade_width = 0;
  // Per visible column: whether it exists, then its high, low, F0 row and volume row.
  std::vector<int32_t> columns;
  // The note bars that reach into the visible columns, in time order.
  std::vector<NoteBar> bars;

  bool operator==(const CurvesSource&) const = default;
};

struct ViewState {
  // The panels the views are drawn for; the cache's columns and the surfaces are laid out for it.
  WindowGeometry geometry = kSmallestGeometry;
  ViewCache cache;
  ViewSurfaces surfaces;
  // The surfaces as they were before the last render, to find the pixels it changed (the curve
  // surfaces: before the last render that drew them afresh; a move by whole columns needs none).
  ViewSurfaces shown;
  HitZones hits;
  // The source of the curve surfaces shown, and the one being rendered (kept to reuse its memory).
  CurvesSource curves_shown, curves_next;
  // Where the curves are drawn before the selection's shading, then copied to the curve surfaces:
  // all columns for a fresh render, those a scroll by whole columns brings in or shades anew.
  platform::Raster plain_waveform, plain_f0, plain_volume;
  // The columns by which the last render had the window move the curve panels' pixels to the
  // left (to the right when negative); 0 when it did not move them.
  int32_t curves_moved = 0;
  // The keys the exporters give the syllables (indexed like the table), and the revision of the
  // content they were found for.
  std::vector<SyllableKey> keys;
  uint64_t keys_revision = ~uint64_t{0};
  // The UTF-8 text of each lyric drawn so far, by its CP932 bytes.
  std::unordered_map<std::string, std::string> lyric_texts;
};

// The views' time axis for `recording` in `view`.
inline TimeAxis time_axis(const Recording& recording, const ViewState& view) {
  return view.cache.time_axis(recording, view.geometry.span_columns(),
                              view.geometry.first_data_x());
}

}  // namespace tavlenor::ui
