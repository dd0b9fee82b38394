#pragma once
// The reductions of the document to one value per view column at the current zoom, and the F0
// display range. Run after a load, a track edit, a tracker re-run and a zoom change.

#include <cstdint>

#include "core/document.h"

namespace tavlenor {

// Sets `f0_axis_bottom` and `f0_axis_top` from `f0_track`, then tells the listener that the F0
// scale needs redrawing.
void build_f0_axis(VoiceDocument& document);

// How much of the view caches is built. Up to `whole_columns` columns they are built whole; beyond
// that (deep zooms of long recordings) only a window around the view is: the visible columns and
// `margin` columns on either side, moved when the view leaves it. Every column holds the same
// values either way, as each depends on its own blocks and frames only.
struct ViewCacheLimits {
  int64_t whole_columns = 755 << 5;  // 32 screens, about 170 kB
  int64_t margin = 2 * 753;          // two screens on either side of the view
};

// Rebuilds `view_columns`, `blocks_per_pixel` and the four view caches (around the view given
// by `scroll_pos` when they are not built whole).
void build_view_caches(VoiceDocument& document, const ViewCacheLimits& limits = {});

// Makes the caches hold the columns first .. last (those of them that exist), moving the window
// when they lie outside it; does nothing when they are held already.
void hold_view_columns(VoiceDocument& document, int64_t first, int64_t last,
                       const ViewCacheLimits& limits = {});

// The first column the view shows: trunc(T0 / A) with the view start T0 and the column width A.
int64_t first_view_column(const VoiceDocument& document);

// Columns the view shows at once.
constexpr int kVisibleViewColumns = 753;

// The view-cache fill values: rows just outside their panels, so that they draw nothing visible.
constexpr uint8_t kEnvelopeFill = 65;
constexpr int32_t kF0RowFill = 102;
constexpr int8_t kVolumeRowFill = 91;

}  // namespace tavlenor
