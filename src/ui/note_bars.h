#pragma once
// The notes in the F0 panel: a bar for each syllable's key over its span, at the row of the key's
// frequency on the panel's Hz axis, named at the bar; and the semitone marks of the Hz scale. The
// keys are those the exporters write (io/note_keys.h); this file only places them.

#include <cstdint>
#include <string>
#include <vector>

#include "core/content.h"
#include "core/document.h"
#include "io/note_keys.h"
#include "ui/geometry.h"
#include "ui/view_cache.h"

namespace tavlenor::ui {

// The row of `hz` on the F0 axis in a panel of `rows` rows: the row the curve is drawn at for that
// value.
int32_t f0_panel_row(const F0Axis& axis, int32_t rows, float hz);
// The frequency at the middle of panel row `row` (the inverse of f0_panel_row, unclamped); 0 for
// an axis without a range.
float f0_panel_hz(const F0Axis& axis, int32_t rows, float row);

enum class NoteBarStyle : uint8_t { plain, selected, dragged };

// One bar: view columns first .. end - 1 (the columns of its syllable's frames) at `row`.
struct NoteBar {
  int64_t first = 0;
  int64_t end = 0;
  int32_t row = 0;
  int32_t key = 0;
  int32_t vsq_key = 0;
  int32_t syllable = -1;
  NoteBarStyle style = NoteBarStyle::plain;
  bool operator==(const NoteBar&) const = default;
};

// The bars are five window pixels thick: their row and two either side.
inline constexpr int32_t kNoteBarHalfHeight = 2;
// The rows either side of a bar's row in `geometry`.
inline int32_t note_bar_half_height(const WindowGeometry& geometry) {
  return geometry.px(kNoteBarHalfHeight);
}
// A long bar names its key again every so many columns, so that a name is always in view.
inline constexpr int64_t kNoteNameRepeat = 240;

// Which bars look different: the selected syllable's, and the one being dragged to another key.
struct NoteBarMarks {
  int32_t selected_syllable = -1;
  int32_t dragged_syllable = -1;
  int32_t dragged_key = 0;
};

// The columns of a view: the first visible one, the seconds each spans and how many are visible;
// and the rows of its F0 panel.
struct BarColumns {
  int64_t first_column = 0;
  float column_seconds = 0;
  int64_t visible_columns = 0;
  int32_t rows = 0;
};

// The bars of the occupied syllables with a key in `keys` (indexed like the table) that reach into
// the visible columns, in time order.
std::vector<NoteBar> note_bars(const SyllableTable& table, const FrameClock& clock,
                               const std::vector<SyllableKey>& keys, const F0Axis& axis,
                               const BarColumns& columns, const NoteBarMarks& marks);

// The name drawn at a bar: its key's, and the VSQ's where that differs ("D#7 VSQ D7").
std::string note_bar_name(const NoteBar& bar);

// Where a bar's name goes when it is `width` pixels wide in the F0 panel of `geometry`: the surface
// x of each copy (the bar's start, then every kNoteNameRepeat window pixels while a whole name
// fits before the bar's end), and the row of its top (above the bar, below it near the panel's
// top).
struct NamePlaces {
  std::vector<int> xs;
  int y = 0;
};
NamePlaces note_name_places(const NoteBar& bar, int64_t first_column, int width,
                            const WindowGeometry& geometry);

// The bar whose rows (with a window pixel more either side, for the mouse) and columns hold
// surface point x, row of the F0 panel of `geometry`, or null.
const NoteBar* bar_at(const std::vector<NoteBar>& bars, int64_t first_column, int x, int row,
                      const WindowGeometry& geometry);

// A semitone mark of the Hz scale: the key and its row on the panel.
struct SemitoneMark {
  int32_t key = 0;
  int32_t row = 0;
  bool named = false;  // its name is drawn beside it
};

// The marks of every key whose row lies on the panel of `rows` rows, bottom up. Names go where
// they overlap none of the Hz labels (`hz_label_rows`, their top rows, `label_height` tall) and of
// each other: the Cs first, then the other natural notes, then the sharps.
std::vector<SemitoneMark> semitone_marks(const F0Axis& axis, int32_t rows,
                                         const std::vector<int>& hz_label_rows, int label_height);

}  // namespace tavlenor::ui
