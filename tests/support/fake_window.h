#pragma once
// A window that records everything the shell does to it.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/raster.h"
#include "platform/window.h"

namespace tavlenor::testing {

class FakeWindow final : public platform::Window {
 public:
  std::string control_text(int id) const override;
  void set_control_text(int id, std::string_view text) override;
  void enable_control(int id, bool enabled) override;
  void place_control(int id, const platform::Rect& area) override;
  void enable_menu_item(int id, bool enabled) override;
  void set_menu_item_text(int id, std::string_view text) override;
  void show_menu_item(int id, bool visible) override;
  bool is_checked(int id) const override;
  void set_title(std::string_view title) override;
  void invalidate(const platform::Rect& area) override;
  void scroll(const platform::Rect& area, int dx) override;
  void capture_mouse() override;
  void release_mouse() override;
  void set_cursor(platform::CursorShape shape) override;
  void edit_in_place(const platform::Rect& area, std::string_view text) override;
  void focus_views() override { ++views_focused; }
  void start_tick(int milliseconds) override;
  void set_scroll_bar(const platform::ScrollBarState& state) override;
  void request_close() override;

  // The toggle buttons that are down.
  std::map<int, bool> checked;
  std::map<int, std::string> texts;
  // Last enable state per id. As the window creates them, controls start disabled and menu items
  // enabled.
  std::map<int, bool> controls_enabled;
  std::map<int, bool> menu_enabled;
  // Where each control was last placed (window pixels); a control never placed is not here.
  std::map<int, platform::Rect> control_places;
  // Menu items whose text or visibility the shell set; items start visible, with their text.
  std::map<int, std::string> menu_texts;
  std::map<int, bool> menu_visible;
  std::string title;
  std::vector<std::string> titles;  // every title set, in order
  std::vector<platform::Rect> invalidated;
  // A scroll, made after the first `after` entries of `invalidated`.
  struct Scroll {
    platform::Rect area;
    int dx = 0;
    size_t after = 0;
  };
  std::vector<Scroll> scrolls;
  bool captured = false;
  int captures = 0;
  int releases = 0;
  platform::CursorShape cursor = platform::CursorShape::arrow;
  std::vector<int> ticks_started;  // the period of every arming
  std::optional<platform::ScrollBarState> scroll_bar;
  int scroll_bar_updates = 0;
  int close_requests = 0;
  // The edit in place open now (the shell hears of its end through on_edit_in_place_done, which
  // the test calls), and how many were opened.
  struct InPlace {
    platform::Rect area;
    std::string text;
  };
  std::optional<InPlace> in_place;
  int in_place_opened = 0;
  int views_focused = 0;  // focus_views calls

  bool control_enabled(int id) const;  // false when never enabled
  bool menu_item_enabled(int id) const;
  // The texts of the visible items among first..last that the shell has shown, in id order.
  std::vector<std::string> visible_menu_texts(int first, int last) const;
  void clear_invalidated() {
    invalidated.clear();
    scrolls.clear();
  }
  // Moves the pixels of `screen` (the client area as the window showed it) as the scrolls did and
  // returns the areas then waiting for a repaint, as a window does that moves those areas along
  // with the pixels and repaints what comes in.
  std::vector<platform::Rect> apply_scrolls(platform::Raster& screen) const;
};

}  // namespace tavlenor::testing
