#pragma once
// The reductions of the document to one value per view column at the current zoom, and the F0
// display range. Run after a load, a track edit, a tracker re-run and a zoom change.

#include "core/document.h"

namespace tavlenor {

// Sets `f0_axis_bottom` and `f0_axis_top` from `f0_track`, then tells the listener that the F0
// scale needs redrawing.
void build_f0_axis(VoiceDocument& document);

// Rebuilds `view_columns`, `blocks_per_pixel` and the four view caches.
void build_view_caches(VoiceDocument& document);

// The view-cache fill values: rows just outside their panels, so that they draw nothing visible.
constexpr uint8_t kEnvelopeFill = 65;
constexpr int32_t kF0RowFill = 102;
constexpr int8_t kVolumeRowFill = 91;

}  // namespace tavlenor
