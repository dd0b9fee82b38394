#pragma once
// The shell's state of the views of one open document: zoom and scroll position, the F0 display
// range, the per-column caches, the off-screen surfaces and the hit zones the last render left
// for the mouse. Written only by the shell (src/ui), on the main thread.

#include <cstdint>

#include "core/geometry.h"
#include "core/recording.h"
#include "core/view_caches.h"
#include "platform/raster.h"

namespace tavlenor::ui {

// The off-screen images of the views, one per panel, and the selection's shading mask.
struct ViewSurfaces {
  platform::Raster waveform, ruler, syllables, f0, f0_scale, volume, selection_mask;
};

// Surfaces of the panels' sizes, the mask filled with the selection colour.
ViewSurfaces create_surfaces();

// Where the last render put the edges the mouse can grab (view columns + 2 for a syllable's
// edges as drawn in the lane, columns for the selection).
struct HitZones {
  int32_t sel_start_x = 0;
  int32_t sel_end_x = 0;
  int32_t syl_start_x = 0;
  int32_t syl_end_x = 0;
};

struct ViewState {
  int32_t zoom = 0;
  int32_t scroll_pos = 0;
  F0Axis f0_axis;
  ViewCaches caches;
  ViewSurfaces surfaces;
  // The surfaces as they were before the last render, to find the pixels it changed.
  ViewSurfaces shown;
  HitZones hits;
};

// The views' time axis for `recording` in `view`.
inline TimeAxis time_axis(const Recording& recording, const ViewState& view) {
  return {recording.block_seconds, recording.block_count, view.caches.blocks_per_pixel,
          view.scroll_pos};
}

}  // namespace tavlenor::ui
