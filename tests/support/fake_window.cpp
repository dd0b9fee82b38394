#include "support/fake_window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace tavlenor::testing {

std::string FakeWindow::control_text(int id) const {
  const auto it = texts.find(id);
  return it == texts.end() ? std::string() : it->second;
}

void FakeWindow::set_control_text(int id, std::string_view text) { texts[id] = std::string(text); }

void FakeWindow::enable_control(int id, bool enabled) { controls_enabled[id] = enabled; }

void FakeWindow::place_control(int id, const platform::Rect& area) { control_places[id] = area; }

void FakeWindow::enable_menu_item(int id, bool enabled) { menu_enabled[id] = enabled; }

void FakeWindow::set_menu_item_text(int id, std::string_view text) {
  menu_texts[id] = std::string(text);
}

void FakeWindow::show_menu_item(int id, bool visible) { menu_visible[id] = visible; }

std::vector<std::string> FakeWindow::visible_menu_texts(int first, int last) const {
  std::vector<std::string> shown;
  for (int id = first; id <= last; ++id) {
    const auto visible = menu_visible.find(id);
    if (visible == menu_visible.end() || !visible->second) continue;
    const auto text = menu_texts.find(id);
    shown.push_back(text == menu_texts.end() ? std::string() : text->second);
  }
  return shown;
}

bool FakeWindow::is_checked(int id) const {
  const auto it = checked.find(id);
  return it != checked.end() && it->second;
}

void FakeWindow::set_title(std::string_view t) {
  title = t;
  titles.push_back(title);
}

void FakeWindow::invalidate(const platform::Rect& area) { invalidated.push_back(area); }

void FakeWindow::scroll(const platform::Rect& area, int dx) {
  scrolls.push_back({area, dx, invalidated.size()});
}

namespace {

using platform::Rect;

Rect intersection(const Rect& a, const Rect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

bool is_empty(const Rect& r) { return r.left >= r.right || r.top >= r.bottom; }

// Appends the parts of `r` outside `hole` (up to four rectangles).
void append_outside(const Rect& r, const Rect& hole, std::vector<Rect>& out) {
  const Rect h = intersection(r, hole);
  if (is_empty(h)) {
    if (!is_empty(r)) out.push_back(r);
    return;
  }
  if (r.top < h.top) out.push_back({r.left, r.top, r.right, h.top});
  if (h.bottom < r.bottom) out.push_back({r.left, h.bottom, r.right, r.bottom});
  if (r.left < h.left) out.push_back({r.left, h.top, h.left, h.bottom});
  if (h.right < r.right) out.push_back({h.right, h.top, r.right, h.bottom});
}

Rect moved_by(const Rect& r, int dx) { return {r.left + dx, r.top, r.right + dx, r.bottom}; }

void move_pixels(platform::Raster& screen, const Rect& area, int dx) {
  const Rect a = intersection(area, {0, 0, screen.width(), screen.height()});
  const int width = a.right - a.left;
  if (is_empty(a) || std::abs(dx) >= width) return;
  const auto n = static_cast<size_t>(width - std::abs(dx));
  for (int y = a.top; y < a.bottom; ++y) {
    uint32_t* row = screen.data() + static_cast<size_t>(y) * screen.width() + a.left;
    if (dx > 0) {
      std::memmove(row + dx, row, n * sizeof *row);
    } else {
      std::memmove(row, row - dx, n * sizeof *row);
    }
  }
}

}  // namespace

std::vector<Rect> FakeWindow::apply_scrolls(platform::Raster& screen) const {
  std::vector<Rect> pending;
  size_t next = 0;
  for (const Scroll& s : scrolls) {
    pending.insert(pending.end(), invalidated.begin() + static_cast<ptrdiff_t>(next),
                   invalidated.begin() + static_cast<ptrdiff_t>(s.after));
    next = s.after;
    move_pixels(screen, s.area, s.dx);
    std::vector<Rect> after;
    for (const Rect& r : pending) {
      append_outside(r, s.area, after);
      const Rect inside = intersection(moved_by(intersection(r, s.area), s.dx), s.area);
      if (!is_empty(inside)) after.push_back(inside);
    }
    // The columns that came in.
    append_outside(s.area, moved_by(s.area, s.dx), after);
    pending = std::move(after);
  }
  pending.insert(pending.end(), invalidated.begin() + static_cast<ptrdiff_t>(next),
                 invalidated.end());
  return pending;
}

void FakeWindow::capture_mouse() {
  captured = true;
  ++captures;
}

void FakeWindow::release_mouse() {
  captured = false;
  ++releases;
}

void FakeWindow::set_cursor(platform::CursorShape shape) { cursor = shape; }

void FakeWindow::edit_in_place(const platform::Rect& area, std::string_view text) {
  in_place = InPlace{area, std::string(text)};
  ++in_place_opened;
}

void FakeWindow::start_tick(int milliseconds) { ticks_started.push_back(milliseconds); }

void FakeWindow::set_scroll_bar(const platform::ScrollBarState& state) {
  scroll_bar = state;
  ++scroll_bar_updates;
}

void FakeWindow::request_close() { ++close_requests; }

bool FakeWindow::control_enabled(int id) const {
  const auto it = controls_enabled.find(id);
  return it != controls_enabled.end() && it->second;
}

bool FakeWindow::menu_item_enabled(int id) const {
  const auto it = menu_enabled.find(id);
  return it == menu_enabled.end() || it->second;
}

}  // namespace tavlenor::testing
