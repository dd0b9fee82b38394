/*
 * Lays out the note bars of the F0 panel, their names and the semitone marks on its axis, without
 * drawing anything. note_bars() turns occupied syllables into bars measured in columns of the
 * whole recording; note_name_places() and bar_at() then take the first visible column to convert
 * between those and surface positions. Rows come from f0_panel_row(), with f0_panel_hz() as the
 * way back for a pointer. The functions keep no state, so name placing and hit testing must be
 * given the same bars, first column and geometry to agree.
 */
#include "ui/note_bars.h"

#include <algorithm>

#include "core/numeric.h"
#include "io/performance.h"

namespace tavlenor::ui {
namespace {

// The rows a bar's name takes: the label font's height (window pixels).
constexpr int kNameRows = 12;

bool axis_has_range(const F0Axis& axis) { return axis.f0_axis_top > axis.f0_axis_bottom; }

int64_t column_of(float seconds, float column_seconds) {
  return trunc_to_int(seconds / column_seconds);
}

// The dragged mark is tested first, because pressing a bar also selects its syllable and both
// marks can then name it.
NoteBarStyle style_of(int32_t syllable, const NoteBarMarks& marks) {
  if (syllable == marks.dragged_syllable) return NoteBarStyle::dragged;
  if (syllable == marks.selected_syllable) return NoteBarStyle::selected;
  return NoteBarStyle::plain;
}

// Whether a name box of rows top .. top + height - 1 overlaps none of the boxes in `taken` (the
// font's cells have blank rows at their top and bottom: touching boxes keep their texts apart).
bool clear_of(int top, int height, const std::vector<int>& taken) {
  // At height 12, tops 10 and 22 only touch and are clear; 10 and 21 overlap.
  return std::none_of(taken.begin(), taken.end(), [top, height](int other) {
    return top < other + height && other < top + height;
  });
}

}  // namespace

int32_t f0_panel_row(const F0Axis& axis, int32_t rows, float hz) {
  return f0_rows(axis, rows).row(hz);
}

// Rows count downwards, so row == rows is the axis's bottom frequency and smaller rows lie higher.
// Callers add 0.5 to a pixel row to get its middle.
float f0_panel_hz(const F0Axis& axis, int32_t rows, float row) {
  if (!axis_has_range(axis)) return 0;
  return static_cast<float>(axis.f0_axis_bottom) +
         (static_cast<float>(rows) - row) / f0_rows(axis, rows).scale;
}

std::vector<NoteBar> note_bars(const SyllableTable& table, const FrameClock& clock,
                               const std::vector<SyllableKey>& keys, const F0Axis& axis,
                               const BarColumns& columns, const NoteBarMarks& marks) {
  std::vector<NoteBar> bars;
  const float a = columns.column_seconds;
  // Written as !(a > 0) so that NaN is refused too. `keys` is indexed by table slot, so it needs
  // an entry for empty slots as well.
  if (!(a > 0) || !axis_has_range(axis) || keys.size() < static_cast<size_t>(kSyllableCapacity))
    return bars;
  const int64_t view_end = columns.first_column + columns.visible_columns;
  for (int32_t i = 0; i < kSyllableCapacity; ++i) {
    const Syllable& s = table[static_cast<size_t>(i)];
    if (!s.occupied()) continue;
    NoteBar bar;
    bar.first = column_of(clock.seconds(s.start_frame), a);
    // `end` is exclusive, and a bar gets at least one column: a syllable from column 3.2 to 3.6
    // becomes 3..4.
    bar.end = std::max(column_of(clock.seconds(s.end_frame), a), bar.first + 1);
    if (bar.end <= columns.first_column || bar.first >= view_end) continue;
    const SyllableKey& k = keys[static_cast<size_t>(i)];
    bar.style = style_of(i, marks);
    bar.key = bar.style == NoteBarStyle::dragged ? marks.dragged_key : k.key;
    // A drag replaces both keys, so the name shows no separate VSQ key until the bar is let go.
    bar.vsq_key = bar.style == NoteBarStyle::dragged ? marks.dragged_key : k.vsq_key;
    bar.row = f0_panel_row(axis, columns.rows, key_hz(bar.key));
    bar.syllable = i;
    bars.push_back(bar);
  }
  // bar_at() returns the first match, so where bars overlap the one that starts earlier is hit.
  std::sort(bars.begin(), bars.end(),
            [](const NoteBar& x, const NoteBar& y) { return x.first < y.first; });
  return bars;
}

std::string note_bar_name(const NoteBar& bar) {
  std::string name = key_name(bar.key);
  if (bar.vsq_key != bar.key) name += " VSQ " + key_name(bar.vsq_key);
  return name;
}

NamePlaces note_name_places(const NoteBar& bar, int64_t first_column, int width,
                            const WindowGeometry& g) {
  NamePlaces places;
  const int half = note_bar_half_height(g);
  places.y = bar.row - half - g.px(1) - g.px(kNameRows);
  // A name that would leave the panel at the top goes below the bar instead.
  if (places.y < 1) places.y = bar.row + half + g.px(2);
  // Surface x of the bar's first column and of the column after its last.
  const int64_t x0 = bar.first - first_column + 1;
  // The + 1 is there because column first_column sits at surface x 1; bar_at() subtracts the same
  // 1.
  const int64_t x_end = bar.end - first_column + 1;
  const int64_t room = int64_t{width} + g.px(4);  // two pixels either side of the name
  const int64_t repeat = g.px(kNoteNameRepeat);
  // Only the copies that may show: from the last one starting left of the surface.
  int64_t k = x0 < 0 ? (-x0 - room) / repeat : 0;
  // With x0 = -1000, room 40 and repeat 300, k starts at 960 / 300 = 3, skipping three hidden
  // copies. A room much larger than the hidden part can make k negative, which would put a name
  // before the bar.
  k = std::max<int64_t>(k, 0);
  for (;; ++k) {
    const int64_t x = x0 + g.px(2) + k * repeat;
    // A copy needs its margins inside the bar too, so a bar shorter than `room` gets no name.
    if (x >= g.surface_width() || x - g.px(2) + room > x_end) break;
    if (x + width > 0) places.xs.push_back(static_cast<int>(x));
  }
  return places;
}

const NoteBar* bar_at(const std::vector<NoteBar>& bars, int64_t first_column, int x, int row,
                      const WindowGeometry& g) {
  const int64_t column = first_column + x - 1;
  const int reach = note_bar_half_height(g) + g.px(1);
  for (const NoteBar& bar : bars) {
    if (column >= bar.first && column < bar.end && row >= bar.row - reach &&
        row <= bar.row + reach) {
      // Points into `bars`, so it is valid only while that vector is unchanged.
      return &bar;
    }
  }
  return nullptr;
}

std::vector<SemitoneMark> semitone_marks(const F0Axis& axis, int32_t rows,
                                         const std::vector<int>& hz_label_rows, int label_height) {
  std::vector<SemitoneMark> marks;
  // A frequency of 0 or below has no key, so such an axis gets no marks.
  if (!axis_has_range(axis) || axis.f0_axis_bottom <= 0) return marks;
  const int32_t lowest = key_and_cents(static_cast<float>(axis.f0_axis_bottom)).key;
  const int32_t highest = key_and_cents(static_cast<float>(axis.f0_axis_top)).key;
  for (int32_t key = std::max(lowest, 0); key <= std::min(highest, 127); ++key) {
    const int32_t row = f0_panel_row(axis, rows, key_hz(key));
    if (row >= 0 && row < rows) marks.push_back({key, row, false});
  }
  // Starting from the Hz labels' rows keeps the key names off them.
  std::vector<int> taken = hz_label_rows;
  const auto name_pass = [&](auto wanted) {
    for (SemitoneMark& mark : marks) {
      const int top = mark.row - label_height / 2;
      if (mark.named || !wanted(mark.key % 12)) continue;
      if (top < 0 || top + label_height > rows) continue;
      if (!clear_of(top, label_height, taken)) continue;
      mark.named = true;
      taken.push_back(top);
    }
  };
  // Earlier passes claim space first: the Cs (key 60 % 12 = 0), then the other natural notes, then
  // the sharps. On a crowded axis the sharps therefore lose their names first, while their marks
  // stay.
  name_pass([](int pitch) { return pitch == 0; });
  name_pass([](int pitch) {
    return pitch == 2 || pitch == 4 || pitch == 5 || pitch == 7 || pitch == 9 || pitch == 11;
  });
  name_pass([](int) { return true; });
  return marks;
}

}  // namespace tavlenor::ui
