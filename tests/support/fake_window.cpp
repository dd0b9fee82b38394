#include "support/fake_window.h"

namespace tavlenor::testing {

std::string FakeWindow::control_text(int id) const {
  const auto it = texts.find(id);
  return it == texts.end() ? std::string() : it->second;
}

void FakeWindow::set_control_text(int id, std::string_view text) { texts[id] = std::string(text); }

void FakeWindow::enable_control(int id, bool enabled) { controls_enabled[id] = enabled; }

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

void FakeWindow::capture_mouse() {
  captured = true;
  ++captures;
}

void FakeWindow::release_mouse() {
  captured = false;
  ++releases;
}

void FakeWindow::set_cursor(platform::CursorShape shape) { cursor = shape; }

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
