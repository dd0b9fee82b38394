#include "ui/composition.h"

#include <algorithm>
#include <array>

#include "platform/translation.h"
#include "ui/geometry.h"
#include "ui/palette.h"
#include "ui/render.h"

namespace tavlenor::ui {

using platform::Raster;
using platform::Rect;
using platform::Rgb;

using namespace palette;

namespace {

// The frame bars around the four panel groups, in drawing order, as laid out in the smallest
// window.
constexpr std::array<Rect, 16> kFrameBars{{
    {3, 3, 791, 8},
    {3, 175, 791, 217},
    {3, 8, 33, 175},
    {788, 8, 791, 175},
    {3, 220, 791, 227},
    {3, 257, 791, 300},
    {3, 227, 33, 257},
    {788, 227, 791, 257},
    {3, 303, 791, 312},
    {3, 414, 791, 452},
    {3, 312, 33, 414},
    {788, 312, 791, 414},
    {3, 455, 791, 459},
    {3, 550, 791, 553},
    {3, 459, 33, 550},
    {788, 459, 791, 550},
}};

struct WindowLabel {
  const char* text;
  int x, y;
  Rgb colour;
};

constexpr std::array<WindowLabel, 11> kWindowLabels{{
    {TAVLENOR_TEXT("label", "声音"), 10, 187, kLabelGrey},
    {TAVLENOR_TEXT("label", "音节"), 10, 270, kLabelGrey},
    {"F0(Hz)", 10, 422, kLabelGrey},
    {TAVLENOR_TEXT("label", "音"), 8, 486, kLabelGrey},
    {TAVLENOR_TEXT("label", "量"), 8, 510, kLabelGrey},
    // The volume scale's labels right-aligned in the margin left of the panel (x 3..33), "100"
    // below the frame's bar and "[dB]" under it without touching.
    {"100", 13, 458, kBlack},
    {"[dB]", 7, 470, kBlack},
    {"  0", 13, 543, kBlack},
    {TAVLENOR_TEXT("label", "发音"), 170, 275, kWhite},
    {TAVLENOR_TEXT("label", "最小"), 170, 427, kWhite},
    {TAVLENOR_TEXT("label", "最大"), 260, 427, kWhite},
}};

// The panels whose cursor line is drawn, in drawing order.
std::array<const PanelGeometry*, 4> cursor_panels(const WindowGeometry& g) {
  return {&g.waveform, &g.syllables, &g.f0, &g.volume};
}

struct PlacedSurface {
  const Raster* surface;
  const PanelGeometry* panel;
};

// Where each surface lies, in drawing order (a later surface covers an earlier one where they
// meet: the ruler's last row, the scale's last column).
std::array<PlacedSurface, 6> placed_surfaces(const ViewSurfaces& s, const WindowGeometry& g) {
  return {{{&s.waveform, &g.waveform},
           {&s.ruler, &g.ruler},
           {&s.syllables, &g.syllables},
           {&s.f0, &g.f0},
           {&s.f0_scale, &g.f0_scale},
           {&s.volume, &g.volume}}};
}

void paint_backdrop(Raster& client, platform::TextPainter& text, const WindowGeometry& g) {
  client.fill_rect(0, 0, client.width(), client.height(), kBlack);
  for (const Rect& laid_out : kFrameBars) {
    const Rect bar = g.place(laid_out);
    client.fill_rect(bar.left, bar.top, bar.right, bar.bottom, kFrameGrey);
  }
  for (const WindowLabel& label : kWindowLabels) {
    draw_label(text, client, platform::translate("label", label.text), g.x(label.x), g.y(label.y),
               label.colour);
  }
}

void paint_empty_panels(Raster& client, const WindowGeometry& g) {
  const auto outline = [&client](const PanelGeometry& p, Rgb fill) {
    client.outlined_rect(p.x, p.y, p.right(), p.bottom(), kBlack, fill);
  };
  outline(g.ruler, kPeach);
  outline(g.f0_scale, kPeach);
  outline(g.waveform, kWhite);
  outline(g.syllables, kWhite);
  outline(g.f0, kWhite);
  outline(g.volume, kWhite);
  const int zero_y = g.waveform.y + g.waveform_zero_row();
  client.line(g.waveform.x, zero_y, g.waveform.right(), zero_y, kBlack);
}

Rect intersection(const Rect& a, const Rect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

bool is_empty(const Rect& r) { return r.left >= r.right || r.top >= r.bottom; }

// Copies the part `area` (client coordinates) of `source`, which lies at (x, y) in the client.
void copy_part(Raster& client, const Raster& source, int x, int y, const Rect& area) {
  const Rect part = intersection(area, {x, y, x + source.width(), y + source.height()});
  if (is_empty(part)) return;
  client.copy_from(source, part.left - x, part.top - y, part.right - part.left,
                   part.bottom - part.top, part.left, part.top);
}

}  // namespace

void paint_window(Raster& client, platform::TextPainter& text, const ClientScene& scene) {
  const WindowGeometry& g = *scene.geometry;
  paint_backdrop(client, text, g);
  if (scene.status != nullptr)
    scene.status->compose(client, {0, 0, client.width(), client.height()});
  if (scene.view == nullptr) {
    paint_empty_panels(client, g);
    return;
  }
  for (const PlacedSurface& placed : placed_surfaces(scene.view->surfaces, g)) {
    client.copy_from(*placed.surface, 0, 0, placed.surface->width(), placed.surface->height(),
                     placed.panel->x, placed.panel->y);
  }
  if (scene.playing && scene.cursor_x >= 0) {
    for (const PanelGeometry* p : cursor_panels(g)) {
      client.line(scene.cursor_x, p->y, scene.cursor_x, p->bottom(), kRed);
    }
  }
}

void ClientComposer::draw_backdrops(platform::TextPainter& text, const WindowGeometry& g) {
  backdrop_ = Raster(g.width, g.height);
  paint_backdrop(backdrop_, text, g);
  empty_backdrop_ = backdrop_;
  paint_empty_panels(empty_backdrop_, g);
  drawn_for_ = g;
}

void ClientComposer::compose(Raster& client, platform::TextPainter& text, const ClientScene& scene,
                             const Rect& area) {
  const WindowGeometry& g = *scene.geometry;
  if (backdrop_.width() == 0 || !(drawn_for_ == g)) draw_backdrops(text, g);
  const Rect clip = intersection(area, {0, 0, client.width(), client.height()});
  if (is_empty(clip)) return;
  if (scene.view == nullptr) {
    copy_part(client, empty_backdrop_, 0, 0, clip);
    if (scene.status != nullptr) scene.status->compose(client, clip);
    return;
  }
  const std::array<PlacedSurface, 6> surfaces = placed_surfaces(scene.view->surfaces, g);
  // An area inside one surface (what a render repaints) needs no backdrop under it.
  const bool covered =
      std::any_of(surfaces.begin(), surfaces.end(), [&clip](const PlacedSurface& s) {
        return clip.left >= s.panel->x && clip.top >= s.panel->y &&
               clip.right <= s.panel->x + s.surface->width() &&
               clip.bottom <= s.panel->y + s.surface->height();
      });
  if (!covered) copy_part(client, backdrop_, 0, 0, clip);
  if (scene.status != nullptr) scene.status->compose(client, clip);
  for (const PlacedSurface& placed : surfaces) {
    copy_part(client, *placed.surface, placed.panel->x, placed.panel->y, clip);
  }
  const int32_t x = scene.cursor_x;
  if (!scene.playing || x < 0 || x < clip.left || x >= clip.right) return;
  for (const PanelGeometry* p : cursor_panels(g)) {
    const Rect column = intersection(clip, {x, p->y, x + 1, p->bottom()});
    if (!is_empty(column))
      client.fill_rect(column.left, column.top, column.right, column.bottom, kRed);
  }
}

}  // namespace tavlenor::ui
