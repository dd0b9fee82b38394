#include "ui/render.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/numeric.h"
#include "io/note_keys.h"
#include "platform/cp932.h"
#include "ui/geometry.h"
#include "ui/note_bars.h"
#include "ui/palette.h"
#include "ui/view_cache.h"

namespace tavlenor::ui {

using platform::Raster;
using platform::Rect;
using platform::Rgb;

using namespace palette;

namespace {

// The F0 scale's labels: the label font's rows, and how far above its mark a Hz label's top is
// (window pixels).
constexpr int kScaleLabelRows = 12;
constexpr int kScaleLabelDrop = 10;

struct ShadedColumns {
  int64_t left = 0;
  int64_t width = 0;
};

void clear_surface(Raster& surface, Rgb fill) {
  surface.outlined_rect(0, 0, surface.width(), surface.height(), kBlack, fill);
}

// The text of a lyric's bytes (up to the first NUL of `max`), converted once per distinct lyric:
// a followed playback draws every visible lyric again on each scroll step.
const std::string& lyric_text(ViewState& view, const char* bytes, size_t max) {
  std::string key(bytes, std::find(bytes, bytes + max, '\0'));
  const auto found = view.lyric_texts.find(key);
  if (found != view.lyric_texts.end()) return found->second;
  // Lyrics typed and replaced over a long session would otherwise pile up.
  constexpr size_t kMostKept = 4096;
  if (view.lyric_texts.size() >= kMostKept) view.lyric_texts.clear();
  std::string utf8 = platform::cp932_to_utf8_lossy(key);
  return view.lyric_texts.emplace(std::move(key), std::move(utf8)).first->second;
}

// Deep zooms keep only a window of the caches: this makes it hold the visible columns.
void hold_visible_columns(const VoiceDocument& document, ViewState& view, const ViewAxis& axis) {
  const int64_t p = axis.first_column;
  view.cache.hold({document.recording, document.content.analysis}, p,
                  p + view.geometry.visible_columns() - 1);
}

// Everything draw_curves and shade_selection read, for the view `axis` and the shaded columns.
void describe_curves(const ViewState& view, const ViewAxis& axis, const ShadedColumns& shaded,
                     CurvesSource& source) {
  const ViewCache& d = view.cache;
  const int64_t p = axis.first_column;
  source.drawn = true;
  source.first_column = p;
  source.view_columns = d.view_columns();
  source.shade_left = shaded.left;
  source.shade_width = shaded.width;
  source.columns.clear();
  for (int64_t v = p; v < p + view.geometry.visible_columns(); ++v) {
    if (!d.exists(v)) {
      source.columns.insert(source.columns.end(), {0, 0, 0, 0, 0});
      continue;
    }
    const ColumnValues& c = d.column(v);
    source.columns.insert(source.columns.end(), {1, c.high, c.low, c.f0_row, c.volume_row});
  }
}

constexpr size_t kValuesPerColumn = 5;

// The bars of `bars` that reach into view columns first .. end - 1.
std::vector<NoteBar> bars_within(const std::vector<NoteBar>& bars, int64_t first, int64_t end) {
  std::vector<NoteBar> within;
  for (const NoteBar& bar : bars) {
    if (bar.end > first && bar.first < end) within.push_back(bar);
  }
  return within;
}

// The columns `shift` by which the view moved from `was` to `now` when every column both show
// holds the same values, the same columns exist and the same note bars lie on them; 0 when the
// curves must be drawn afresh.
int64_t whole_column_shift(const CurvesSource& was, const CurvesSource& now) {
  if (!was.drawn || !now.drawn || was.view_columns != now.view_columns) return 0;
  if (was.columns.size() != now.columns.size()) return 0;  // another width of the panels
  const auto visible = static_cast<int64_t>(now.columns.size() / kValuesPerColumn);
  const int64_t shift = now.first_column - was.first_column;
  // A small overlap saves nothing.
  if (shift == 0 || shift <= -visible / 2 || shift >= visible / 2) return 0;
  const auto n = static_cast<size_t>(visible - std::abs(shift));
  const size_t from_was = shift > 0 ? static_cast<size_t>(shift) * kValuesPerColumn : 0;
  const size_t from_now = shift < 0 ? static_cast<size_t>(-shift) * kValuesPerColumn : 0;
  const bool same =
      std::equal(now.columns.begin() + static_cast<ptrdiff_t>(from_now),
                 now.columns.begin() + static_cast<ptrdiff_t>(from_now + n * kValuesPerColumn),
                 was.columns.begin() + static_cast<ptrdiff_t>(from_was));
  if (!same) return 0;
  // A bar's pixels (its name too) lie within its own columns.
  const int64_t both_first = now.first_column + (shift < 0 ? -shift : 0);
  const int64_t both_end = both_first + static_cast<int64_t>(n);
  return bars_within(now.bars, both_first, both_end) == bars_within(was.bars, both_first, both_end)
             ? shift
             : 0;
}

// Moves every row of `surface` by `shift` columns to the left (right when negative); what
// comes in keeps old pixels, to be cleared and drawn.
void shift_columns(Raster& surface, int64_t shift) {
  const int w = surface.width();
  const auto n = static_cast<size_t>(w - std::abs(shift));
  for (int row = 0; row < surface.height(); ++row) {
    uint32_t* line = surface.data() + static_cast<size_t>(row) * w;
    if (shift > 0) {
      std::memmove(line, line + shift, n * sizeof *line);
    } else {
      std::memmove(line - shift, line, n * sizeof *line);
    }
  }
}

// The border of `surface` where it crosses its columns first .. last, as clear_surface draws it.
void redraw_border(Raster& surface, int first, int last) {
  const int h = surface.height();
  surface.fill_rect(first, 0, last + 1, 1, kBlack);
  surface.fill_rect(first, h - 1, last + 1, h, kBlack);
  if (first == 0) surface.fill_rect(0, 0, 1, h, kBlack);
  if (last == surface.width() - 1) surface.fill_rect(last, 0, last + 1, h, kBlack);
}

// Columns first .. last of `surface` as clear_surface leaves them.
void clear_columns(Raster& surface, int first, int last, Rgb fill) {
  surface.fill_rect(first, 1, last + 1, surface.height() - 1, fill);
  redraw_border(surface, first, last);
}

// The plain surfaces, given the sizes of the curve surfaces, in the order of curve_surfaces.
std::array<Raster*, 3> plain_surfaces(ViewState& view) {
  const std::array<std::pair<Raster*, const Raster*>, 3> pairs{{
      {&view.plain_waveform, &view.surfaces.waveform},
      {&view.plain_f0, &view.surfaces.f0},
      {&view.plain_volume, &view.surfaces.volume},
  }};
  for (const auto& [plain, surface] : pairs) {
    if (plain->width() != surface->width() || plain->height() != surface->height()) {
      *plain = Raster(surface->width(), surface->height());
    }
  }
  return {pairs[0].first, pairs[1].first, pairs[2].first};
}

std::array<Raster*, 3> curve_surfaces(ViewSurfaces& s) { return {&s.waveform, &s.f0, &s.volume}; }

// Draws the curves of surface columns first .. last into the plain surfaces (cleared there):
// each waveform column, the zero line, and the F0 and volume segments that end in those columns
// or the next one (a segment from column i - 1 to i sets pixels in both).
void draw_curves(ViewState& view, const ViewAxis& axis, int first, int last) {
  const int64_t p = axis.first_column;
  const ViewCache& d = view.cache;
  const WindowGeometry& g = view.geometry;
  const int first_segment = std::max(first, 1);
  const int last_segment = std::min(last + 1, g.visible_columns());
  const int32_t f0_rows = g.f0.rows;
  const int32_t volume_rows = g.volume.rows;
  const int scale = g.scale;
  int64_t f0_pen_x = 0, f0_pen_y = f0_rows;
  int64_t volume_pen_x = 0, volume_pen_y = volume_rows;
  if (first_segment == 1) {
    if (d.exists(p)) {
      f0_pen_y = d.column(p).f0_row;
      volume_pen_y = d.column(p).volume_row;
    }
  } else {
    // The pen stands where the segment before the first one ended.
    const int64_t before = p + first_segment - 2;
    f0_pen_x = volume_pen_x = first_segment - 1;
    if (d.exists(before)) {
      f0_pen_y = d.column(before).f0_row;
      volume_pen_y = d.column(before).volume_row;
    }
  }
  for (int i = first_segment; i <= last_segment; ++i) {
    const int64_t v = p + i - 1;
    if (v >= d.view_columns()) break;
    if (v < 0) continue;
    const ColumnValues& column = d.column(v);
    if (v == 0) {
      f0_pen_x = volume_pen_x = i;
      f0_pen_y = f0_rows;
      volume_pen_y = volume_rows;
    }
    if (i <= last) {
      view.plain_waveform.line(i, column.high * scale, i, column.low * scale, kBlue);
    }
    view.plain_f0.line(f0_pen_x, f0_pen_y, i, column.f0_row, kRed);
    f0_pen_x = i;
    f0_pen_y = column.f0_row;
    view.plain_volume.line(volume_pen_x, volume_pen_y, i, column.volume_row, kGreen);
    volume_pen_x = i;
    volume_pen_y = column.volume_row;
  }
  const int zero_row = g.waveform_zero_row();
  view.plain_waveform.fill_rect(first, zero_row, std::min(last + 1, g.span_columns()), zero_row + 1,
                                kBlack);
}

Rgb bar_colour(NoteBarStyle style) {
  switch (style) {
    case NoteBarStyle::selected:
      return kNoteBarSelected;
    case NoteBarStyle::dragged:
      return kNoteBarDragged;
    case NoteBarStyle::plain:
      break;
  }
  return kNoteBar;
}

// Draws the note bars and their names into the plain F0 surface over its columns first .. last,
// under the curve that draw_curves draws next; the names may reach past those columns, which are
// the only ones copied.
void draw_note_bars(Raster& plain_f0, const WindowGeometry& g, const std::vector<NoteBar>& bars,
                    int64_t first_column, platform::TextPainter& text, int first, int last) {
  const int left = std::max(first, 1);
  const int right = std::min(last + 1, g.span_columns());
  const int32_t rows = g.f0.rows;
  const int half = note_bar_half_height(g);
  for (const NoteBar& bar : bars) {
    const int64_t x0 = std::max<int64_t>(bar.first - first_column + 1, left);
    const int64_t x1 = std::min<int64_t>(bar.end - first_column + 1, right);
    const int top = std::max(bar.row - half, 1);
    const int bottom = std::min(bar.row + half + 1, rows - 1);
    if (x0 >= x1 || top >= bottom) continue;
    plain_f0.fill_rect(static_cast<int>(x0), top, static_cast<int>(x1), bottom,
                       bar_colour(bar.style));
  }
  for (const NoteBar& bar : bars) {
    if (bar.row < -rows || bar.row > 2 * rows) continue;  // nowhere near the panel
    const std::string name = note_bar_name(bar);
    const int width = text.text_width(name);
    const NamePlaces places = note_name_places(bar, first_column, width, g);
    for (int x : places.xs) {
      if (x + width < first || x > last) continue;
      draw_label(text, plain_f0, name, x, places.y, kBlack);
    }
  }
  redraw_border(plain_f0, first, last);
}

// How the curve surfaces went from the shown ones to the new ones: moved by `shift` whole
// columns to the left (to the right when negative; 0: not moved), shaded `was` before and `now`
// after.
struct CurvesMove {
  int64_t shift = 0;
  ShadedColumns was;
  ShadedColumns now;
};

// Surface columns first..end-1; empty when first >= end.
using ColumnRange = std::pair<int, int>;

// The columns of a surface `w` wide that a move draws anew, all others holding what they held
// before it, moved along: those that came in and both edges (the first segment starts at the
// left border, the right border is drawn over the last column), and those whose shading differs
// between the shown shading moved along and the new one.
std::array<ColumnRange, 4> changed_columns(const CurvesMove& move, int w) {
  const auto clipped = [w](int64_t first, int64_t end) {
    return ColumnRange{static_cast<int>(std::clamp<int64_t>(first, 0, w)),
                       static_cast<int>(std::clamp<int64_t>(end, 0, w))};
  };
  std::array<ColumnRange, 4> changed{};
  const int incoming = static_cast<int>(std::abs(move.shift));
  if (move.shift > 0) {
    changed[0] = {0, 3};
    changed[1] = {w - 3 - incoming, w};
  } else {
    changed[0] = {0, incoming + 3};
    changed[1] = {w - 3, w};
  }
  const bool had = move.was.width >= 1;
  const bool has = move.now.width >= 1;
  const int64_t was_first = move.was.left - move.shift;
  const int64_t was_end = was_first + move.was.width;
  const int64_t now_first = move.now.left;
  const int64_t now_end = now_first + move.now.width;
  if (had && has) {
    changed[2] = clipped(std::min(was_first, now_first), std::max(was_first, now_first));
    changed[3] = clipped(std::min(was_end, now_end), std::max(was_end, now_end));
  } else if (had) {
    changed[2] = clipped(was_first, was_end);
  } else if (has) {
    changed[2] = clipped(now_first, now_end);
  }
  return changed;
}

void draw_syllables(const SyllableTable& table, const FrameClock& clock, int32_t selected_syllable,
                    ViewState& view, platform::TextPainter& text, const ViewAxis& axis,
                    HitZones& hits) {
  Raster& lane = view.surfaces.syllables;
  const WindowGeometry& g = view.geometry;
  const int32_t columns = g.visible_columns();
  const float t0 = axis.start_seconds;
  const float a = axis.column_seconds;
  const float view_end = a * static_cast<float>(columns) + t0;
  hits.syl_start_x = hits.syl_end_x = -100;
  for (int i = 0; i < kSyllableCapacity; ++i) {
    const Syllable& syllable = table[static_cast<size_t>(i)];
    if (!syllable.occupied()) continue;
    const float ts = clock.seconds(syllable.start_frame);
    const float te = clock.seconds(syllable.end_frame);
    const bool visible = (ts <= t0 && te > t0) || (ts >= t0 && ts < view_end);
    if (!visible) continue;
    const int32_t x0 = std::max(trunc_to_int((ts - t0) / a), 0);
    int32_t x1 = std::min(trunc_to_int((te - t0) / a), columns);
    if (x0 == x1) x1 = x0 + 1;
    const bool selected = i == selected_syllable;
    lane.outlined_rect(x0 + 2, g.px(5), x1 + 2, g.px(25), kBlack, selected ? kRed : kSyllableGreen);
    if (selected) {
      hits.syl_start_x = x0 + 2;
      hits.syl_end_x = x1 + 2;
    }
    // A lyric is drawn in a box wide enough for a little of it, and not when the box starts at the
    // view's right edge.
    if (int64_t{x1} - x0 > g.px(10) && x0 < columns - g.px(10)) {
      draw_label(text, lane, lyric_text(view, syllable.lyric, sizeof syllable.lyric),
                 x0 + 2 + g.px(2), g.px(10), kBlack);
    }
  }
}

// The columns the selection shades (surface columns left .. left + width - 1; width < 1 for
// none), and the edges the mouse grabs.
ShadedColumns selection_columns(const ViewAxis& axis, int32_t visible_columns, float sel_start,
                                float sel_end, HitZones& hits) {
  const float t0 = axis.start_seconds;
  const float a = axis.column_seconds;
  hits.sel_start_x = trunc_to_int((sel_start - t0) / a);
  hits.sel_end_x = trunc_to_int((sel_end - t0) / a);
  if (hits.sel_start_x > hits.sel_end_x) std::swap(hits.sel_start_x, hits.sel_end_x);
  const int64_t l = std::max(hits.sel_start_x, 0);
  const int64_t r = std::min(hits.sel_end_x, visible_columns);
  const int64_t w = r - l + 1;
  if (w < 1) return {};
  return {l + 1, w};
}

void shade_selection(Raster& surface, const Raster& mask, const ShadedColumns& shaded) {
  if (shaded.width < 1) return;
  const int x = static_cast<int>(shaded.left);
  const int width = static_cast<int>(shaded.width);
  // Inside the outline: rows 1 .. rows - 2 of each panel.
  surface.and_from(mask, x, 1, width, surface.height() - 2, x, 1);
}

// Moves the curve surfaces by `move.shift` whole columns and draws the `changed` columns (on
// the plain surfaces, where a segment may reach a column beyond them, then copied and shaded).
void move_curves(ViewState& view, const ViewAxis& axis, const CurvesMove& move,
                 const std::array<ColumnRange, 4>& changed, platform::TextPainter& text) {
  const std::array<Raster*, 3> plain = plain_surfaces(view);
  const std::array<Raster*, 3> curves = curve_surfaces(view.surfaces);
  for (Raster* surface : curves) shift_columns(*surface, move.shift);
  for (const auto& [first, end] : changed) {
    if (first >= end) continue;
    for (Raster* surface : plain) clear_columns(*surface, first, end - 1, kWhite);
    draw_note_bars(view.plain_f0, view.geometry, view.curves_next.bars, axis.first_column, text,
                   first, end - 1);
    draw_curves(view, axis, first, end - 1);
    const int64_t shade_first = std::max<int64_t>(first, move.now.left);
    const ShadedColumns shaded{
        shade_first, std::min<int64_t>(end, move.now.left + move.now.width) - shade_first};
    for (size_t i = 0; i < curves.size(); ++i) {
      curves[i]->copy_from(*plain[i], first, 0, end - first, curves[i]->height(), first, 0);
      shade_selection(*curves[i], view.surfaces.selection_mask, shaded);
    }
  }
}

// The smallest rectangle of `surface` (lying at x, y in the client area) that holds every pixel
// differing from `before`. Empty when nothing changed.
Rect changed_part(const Raster& surface, const Raster& before, int x, int y) {
  const int w = surface.width();
  const int h = surface.height();
  Rect changed{w, h, 0, 0};
  for (int row = 0; row < h; ++row) {
    const uint32_t* now = surface.data() + static_cast<size_t>(row) * w;
    const uint32_t* was = before.data() + static_cast<size_t>(row) * w;
    if (std::equal(now, now + w, was)) continue;
    int left = 0;
    while (now[left] == was[left]) ++left;
    int right = w;
    while (now[right - 1] == was[right - 1]) --right;
    changed = {std::min(changed.left, left), std::min(changed.top, row),
               std::max(changed.right, right), row + 1};
  }
  if (changed.left >= changed.right) return {};
  return {x + changed.left, y + changed.top, x + changed.right, y + changed.bottom};
}

// Whether the view has been rendered before; when not, the window shows something else where
// its surfaces go (the empty panels, another document).
bool has_been_rendered(const ViewState& view) { return view.shown.waveform.width() > 0; }

// Moves the surfaces in `parts` the window shows aside (a swap, no copy) and leaves surfaces of
// the same sizes for the render to draw on.
template <size_t N>
void set_shown_aside(ViewState& view,
                     const std::array<platform::Raster ViewSurfaces::*, N>& parts) {
  ViewSurfaces& now = view.surfaces;
  ViewSurfaces& was = view.shown;
  for (auto part : parts) {
    std::swap(now.*part, was.*part);
    if ((now.*part).width() != (was.*part).width() ||
        (now.*part).height() != (was.*part).height()) {
      now.*part = Raster((was.*part).width(), (was.*part).height());
    }
  }
}

// A curve panel whose surface moved by whole columns: the window moves the pixels it shows
// along, and repaints only the `changed` columns.
void scroll_with_surface(const Raster& surface, const PanelGeometry& p, int64_t shift,
                         const std::array<ColumnRange, 4>& changed, platform::Window& window) {
  const int bottom = p.y + surface.height();
  window.scroll({p.x, p.y, p.x + surface.width(), bottom}, static_cast<int>(-shift));
  for (const auto& [first, end] : changed) {
    if (first < end) window.invalidate({p.x + first, p.y, p.x + end, bottom});
  }
}

// Asks the window to repaint what the render changed: a scroll by less than a column or a moved
// selection edge repaints a part of the panels or nothing, a scroll by whole columns moves the
// curve panels' pixels. A first render repaints the panels' whole areas (one column wider than
// their surfaces, the curve panels one row taller).
void invalidate_changes(const ViewState& view, bool rendered_before, bool curves_kept,
                        int64_t shift, const std::array<ColumnRange, 4>& changed,
                        platform::Window& window) {
  struct Part {
    const Raster* now;
    const Raster* was;
    const PanelGeometry* panel;
    int extra_row;
    bool curve;
  };
  const ViewSurfaces& now = view.surfaces;
  const ViewSurfaces& was = view.shown;
  const std::array<Part, 5> parts{{
      {&now.waveform, &was.waveform, &view.geometry.waveform, 1, true},
      {&now.syllables, &was.syllables, &view.geometry.syllables, 0, false},
      {&now.ruler, &was.ruler, &view.geometry.ruler, 0, false},
      {&now.f0, &was.f0, &view.geometry.f0, 1, true},
      {&now.volume, &was.volume, &view.geometry.volume, 1, true},
  }};
  for (const Part& part : parts) {
    // Kept surfaces are those shown.
    if (part.curve && curves_kept) continue;
    const PanelGeometry& p = *part.panel;
    if (part.curve && rendered_before && shift != 0) {
      scroll_with_surface(*part.now, p, shift, changed, window);
      continue;
    }
    const Rect area = rendered_before
                          ? changed_part(*part.now, *part.was, p.x, p.y)
                          : Rect{p.x, p.y, p.x + p.width + 1, p.bottom() + part.extra_row};
    if (area.left < area.right) window.invalidate(area);
  }
}

}  // namespace

ViewSurfaces create_surfaces(const WindowGeometry& g) {
  ViewSurfaces s;
  const auto surface = [](const PanelGeometry& p) { return Raster(p.width, p.rows); };
  s.waveform = surface(g.waveform);
  s.ruler = surface(g.ruler);
  s.syllables = surface(g.syllables);
  s.f0 = surface(g.f0);
  s.f0_scale = surface(g.f0_scale);
  s.volume = surface(g.volume);
  // The mask covers the tallest panel; its last column stays black, so shading never reaches it.
  const int rows = std::max(g.waveform.rows, g.f0.rows);
  s.selection_mask = Raster(g.surface_width(), rows);
  s.selection_mask.fill_rect(0, 0, g.span_columns(), rows, {200, 200, 100});
  return s;
}

ViewAxis view_axis(const TimeAxis& t) {
  ViewAxis axis;
  axis.start_seconds = t.start_seconds();
  axis.column_seconds = t.seconds_per_column();
  axis.first_column =
      axis.column_seconds > 0 ? trunc_to_int(axis.start_seconds / axis.column_seconds) : 0;
  return axis;
}

float ruler_step(float a) {
  struct Row {
    float bound;
    float step;
  };
  static constexpr std::array<Row, 13> kSteps{{
      {1.0f, 100.0f},
      {0.5f, 50.0f},
      {0.25f, 25.0f},
      {0.1f, 10.0f},
      {0.05f, 5.0f},
      {0.025f, 2.5f},
      {0.01f, 1.0f},
      {0.005f, 0.5f},
      {0.0025f, 0.25f},
      {0.001f, 0.1f},
      {0.0005f, 0.05f},
      {0.00025f, 0.025f},
      {0.0001f, 0.01f},
  }};
  for (const Row& row : kSteps) {
    if (a > row.bound) return row.step;
  }
  return 0.005f;
}

namespace {

// The series of steps the ruler may draw with: the table's and larger ones of the same series up
// to 50 s, then whole minutes (labelled mm:ss), up to a step that keeps the labels of the longest
// recording (2^31 bytes at 4 kHz, about 150 hours) apart at zoom 0.
constexpr std::array<float, 28> kRulerSeries{
    0.005f,  0.01f,  0.025f, 0.05f,  0.1f,   0.25f,  0.5f,   1.0f,    2.5f,    5.0f,
    10.0f,   25.0f,  50.0f,  60.0f,  120.0f, 300.0f, 600.0f, 1200.0f, 1800.0f, 3600.0f,
    7200.0f, 1.8e4f, 3.6e4f, 7.2e4f, 1.8e5f, 3.6e5f, 7.2e5f, 1.8e6f};

// A label's place: its text without padding, from column `left` up to `right` (excluded).
struct PlacedLabel {
  std::string text;
  int left = 0;
  int right = 0;
  bool shifted = false;  // moved in from an edge of the ruler
};

std::string_view without_padding(std::string_view label) {
  return label.substr(std::min(label.find_first_not_of(' '), label.size()));
}

}  // namespace

void draw_ruler(Raster& ruler, platform::TextPainter& text, const ViewAxis& axis,
                float recording_seconds, int scale) {
  const float t0 = axis.start_seconds;
  const float a = axis.column_seconds;
  const int32_t span = ruler.width() - 1;
  const float view_end = t0 + static_cast<float>(span) * a;
  const float step = ruler_label_step(a, std::max(recording_seconds, view_end), text, scale);
  const int32_t n = trunc_to_int(t0 / step);
  const float offset = static_cast<float>(n) * step - t0 + step;
  // Labels stay whole inside the ruler's border: one that would be cut at an edge is moved in,
  // and left out when that brings it too near its neighbour (its tick stays).
  const int first = 1;
  const int last = ruler.width() - 1;
  const int gap = 2 * scale;
  std::vector<PlacedLabel> labels;
  for (int32_t k = 0;; ++k) {
    const int32_t x = trunc_to_int((offset + static_cast<float>(k) * step) / a);
    if (x >= span) break;
    const float value = static_cast<float>(int64_t{n} + 1) * step + static_cast<float>(k) * step;
    const std::string label = ruler_label(value, step);
    PlacedLabel placed{std::string(without_padding(label))};
    const int width = text.text_width(placed.text);
    // Seconds keep the place of their padded seven characters (the point near the tick);
    // minutes and seconds are centred on the tick.
    placed.right =
        step >= 60.0f ? x + 1 + (width + 1) / 2 : x - 20 * scale + text.text_width(label);
    placed.left = placed.right - width;
    const int shift = placed.left < first ? first - placed.left : std::min(last - placed.right, 0);
    placed.left += shift;
    placed.right += shift;
    placed.shifted = shift != 0;
    labels.push_back(std::move(placed));
    ruler.line(x + 1, 15 * scale, x + 1, 20 * scale, kBlack);
  }
  if (labels.size() > 1 && labels.front().shifted && labels[1].left - labels[0].right < gap) {
    labels.erase(labels.begin());
  }
  if (labels.size() > 1 && labels.back().shifted &&
      labels.back().left - labels[labels.size() - 2].right < gap) {
    labels.pop_back();
  }
  for (const PlacedLabel& label : labels) {
    draw_label(text, ruler, label.text, label.left, 2 * scale, kBlack);
  }
}

std::string ruler_label(float seconds, float step) {
  char label[64];
  if (step >= 60.0f) {
    const long long whole = std::llround(static_cast<double>(seconds));
    std::snprintf(label, sizeof label, "%02lld:%02lld", whole / 60, whole % 60);
  } else {
    std::snprintf(label, sizeof label, "%7.3f", static_cast<double>(seconds));
  }
  return label;
}

float ruler_label_step(float a, float longest_seconds, const platform::TextPainter& text,
                       int scale) {
  // Pixels kept free between two labels.
  const float gap = 4.0f * static_cast<float>(scale);
  // The table is of the seconds a window pixel spans; its steps of a minute or more become the
  // next whole minutes of the series.
  const float table_step = ruler_step(a * static_cast<float>(scale));
  if (!(a > 0)) return table_step;
  const auto* at = std::lower_bound(kRulerSeries.begin(), kRulerSeries.end(), table_step);
  if (at == kRulerSeries.end()) return table_step;
  // No label is wider than that of the longest time (the last tick lies less than a column past
  // it) or than the shortest label.
  const auto widest = [&](float step) {
    return static_cast<float>(std::max(text.text_width(ruler_label(longest_seconds + a, step)),
                                       text.text_width(ruler_label(0, step))));
  };
  // Ticks are at least their distance less one column apart (each tick's column is truncated).
  while (*at / a - 1.0f < widest(*at) + gap && at + 1 != kRulerSeries.end()) ++at;
  return *at;
}

void draw_label(platform::TextPainter& text, Raster& target, std::string_view utf8, int x, int y,
                Rgb colour) {
  text.draw_text(target, x, y, utf8, colour);
}

void draw_f0_scale(ViewState& view, platform::TextPainter& text, platform::Window& window) {
  Raster& scale = view.surfaces.f0_scale;
  const WindowGeometry& g = view.geometry;
  clear_surface(scale, kPeach);
  const int64_t bottom = view.cache.f0_axis().f0_axis_bottom;
  const int64_t top = view.cache.f0_axis().f0_axis_top;
  const int32_t rows = g.f0.rows;
  if (bottom < top) {
    const float rows_per_hz = static_cast<float>(rows) / static_cast<float>(top - bottom);
    // The hundreds of Hz, each at its row.
    std::vector<std::pair<int64_t, int32_t>> hundreds;
    int32_t previous_y = std::numeric_limits<int32_t>::max();
    for (int64_t v = bottom; v < top; v += 100) {
      const int32_t y = rows - trunc_to_int(rows_per_hz * static_cast<float>(v - bottom));
      // Higher values only climb further above the surface.
      if (y < -g.px(2)) break;
      // A range so wide that labels fall less than a row apart (over 10 kHz, after repeated
      // doubling) would otherwise pile millions of them onto the same rows.
      if (y == previous_y) continue;
      previous_y = y;
      hundreds.emplace_back(v, y);
    }
    // A Hz label stands with its digits' foot on its mark, but stays whole inside the scale's
    // border: the lowest hundred sits on the panel's last row, where its foot would be cut.
    const int label_rows = g.px(kScaleLabelRows);
    const auto label_top = [&](int32_t y) {
      return std::clamp(y - g.px(kScaleLabelDrop), 0, std::max(scale.height() - label_rows, 0));
    };
    // The semitones under the hundreds: a short mark each, names where the Hz labels leave room.
    std::vector<int> label_tops;
    for (const auto& [v, y] : hundreds) label_tops.push_back(label_top(y));
    for (const SemitoneMark& mark :
         semitone_marks(view.cache.f0_axis(), rows, label_tops, label_rows)) {
      scale.line(g.px(23), mark.row, g.px(26), mark.row, kSemitoneMark);
      if (mark.named) {
        draw_label(text, scale, key_name(mark.key), g.px(1), mark.row - label_rows / 2, kNoteName);
      }
    }
    for (const auto& [v, y] : hundreds) {
      char label[32];
      std::snprintf(label, sizeof label, "%3lld", static_cast<long long>(v));
      draw_label(text, scale, label, g.px(4), label_top(y), kBlack);
      scale.line(g.px(20), y, g.px(26), y, kBlack);
    }
  }
  const PanelGeometry& p = g.f0_scale;
  window.invalidate({p.x, p.y, p.right() + 1, p.bottom() + 1});
}

bool lay_out_views(ViewState& view, const WindowGeometry& geometry) {
  view.geometry = geometry;
  view.surfaces = create_surfaces(geometry);
  view.shown = ViewSurfaces{};
  view.curves_shown = CurvesSource{};
  view.curves_next = CurvesSource{};
  view.plain_waveform = view.plain_f0 = view.plain_volume = Raster();
  view.curves_moved = 0;
  view.hits = HitZones{};
  return view.cache.set_layout(column_layout(geometry));
}

HitZones render_views(const VoiceDocument& d, ViewState& view, platform::TextPainter& text,
                      platform::Window& window, const Selection& selection) {
  ViewSurfaces& s = view.surfaces;
  HitZones hits = view.hits;
  const bool rendered_before = has_been_rendered(view);
  const ViewAxis axis = view_axis(time_axis(d.recording, view));
  const bool drawable = axis.column_seconds > 0;
  ShadedColumns shaded;
  CurvesSource& source = view.curves_next;
  // Field by field: the column list keeps its memory from render to render.
  source.drawn = false;
  source.first_column = 0;
  source.view_columns = 0;
  source.shade_left = source.shade_width = 0;
  source.columns.clear();
  source.bars.clear();
  if (drawable) {
    hold_visible_columns(d, view, axis);
    shaded = selection_columns(axis, view.geometry.visible_columns(), selection.sel_start,
                               selection.sel_end, hits);
    describe_curves(view, axis, shaded, source);
    source.bars = note_bars(
        d.content.syllables, frame_clock(d), view.keys, view.cache.f0_axis(),
        {axis.first_column, axis.column_seconds, view.geometry.visible_columns(),
         view.geometry.f0.rows},
        {selection.selected_syllable, selection.dragged_note_syllable, selection.dragged_note_key});
  }
  // A scroll by less than a column at a zoom where many blocks make a column, or a render for the
  // lyrics or the ruler alone, leaves the curves as they are.
  const bool curves_kept = rendered_before && source == view.curves_shown;
  // A scroll by whole columns moves the curves and draws only what comes in.
  CurvesMove move{0, {view.curves_shown.shade_left, view.curves_shown.shade_width}, shaded};
  if (rendered_before && !curves_kept) move.shift = whole_column_shift(view.curves_shown, source);
  const bool curves_drawn = !curves_kept && move.shift == 0;
  set_shown_aside(view, std::array{&ViewSurfaces::syllables, &ViewSurfaces::ruler});
  std::array<ColumnRange, 4> changed{};
  if (move.shift != 0) {
    changed = changed_columns(move, s.waveform.width());
    move_curves(view, axis, move, changed, text);
  } else if (curves_drawn) {
    set_shown_aside(view,
                    std::array{&ViewSurfaces::waveform, &ViewSurfaces::f0, &ViewSurfaces::volume});
    const std::array<Raster*, 3> plain = plain_surfaces(view);
    const std::array<Raster*, 3> curves = curve_surfaces(s);
    if (drawable) {
      for (Raster* surface : plain) clear_surface(*surface, kWhite);
      draw_note_bars(view.plain_f0, view.geometry, source.bars, axis.first_column, text, 0,
                     s.f0.width() - 1);
      draw_curves(view, axis, 0, s.waveform.width() - 1);
    }
    for (size_t i = 0; i < curves.size(); ++i) {
      if (drawable) {
        curves[i]->copy_from(*plain[i], 0, 0, curves[i]->width(), curves[i]->height(), 0, 0);
      } else {
        clear_surface(*curves[i], kWhite);
      }
    }
  }
  clear_surface(s.syllables, kWhite);
  clear_surface(s.ruler, kPeach);

  if (drawable) {
    draw_ruler(s.ruler, text, axis, d.recording.duration, view.geometry.scale);
    draw_syllables(d.content.syllables, frame_clock(d), selection.selected_syllable, view, text,
                   axis, hits);
    for (Raster* surface : {&s.waveform, &s.syllables, &s.f0, &s.volume}) {
      if (!curves_drawn && surface != &s.syllables) continue;
      shade_selection(*surface, s.selection_mask, shaded);
    }
  }
  std::swap(view.curves_shown, view.curves_next);

  invalidate_changes(view, rendered_before, curves_kept, move.shift, changed, window);
  view.curves_moved = rendered_before ? static_cast<int32_t>(move.shift) : 0;
  return hits;
}

}  // namespace tavlenor::ui
