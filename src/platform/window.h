#pragma once
// The main window as the shell sees it: the controls and menu items by id, the title, repainting,
// the mouse and its wheel, dropped files, the scroll bar and the tick. The shell describes the
// window once as data (menu and controls); a backend builds it from that and reports what happens
// through WindowEvents.

#include <string>
#include <string_view>
#include <vector>

#include "platform/raster.h"

namespace tavlenor::platform {

// A client-area rectangle covering x = left..right-1 and y = top..bottom-1.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// The arrow, and the two-headed arrows of a left-right and an up-down drag.
enum class CursorShape { arrow, size_we, size_ns };

// The scroll bar's state in the proportional model: the thumb covers `page` positions and can
// reach at most maximum - page + 1.
struct ScrollBarState {
  int minimum = 0;
  int maximum = 0;
  int page = 0;
  int position = 0;
  friend bool operator==(const ScrollBarState&, const ScrollBarState&) = default;
};

// What the user did to the horizontal scroll bar.
enum class ScrollRequest {
  line_left,
  line_right,
  page_left,
  page_right,
  thumb_track,     // the thumb is being dragged; the position comes with the request
  thumb_position,  // the thumb was dropped
  to_left,
  to_right,
  end_scroll,
};

enum class ControlKind { scroll_bar, push_button, edit_box, toggle_button };

struct ControlSpec {
  int id = 0;
  ControlKind kind = ControlKind::push_button;
  std::string text;
  int x = 0, y = 0, width = 0, height = 0;
};

// A menu item; id 0 is a separator.
struct MenuItemSpec {
  int id = 0;
  std::string text;
  // Key sequences in the portable text form ("Ctrl+Z"), several separated by "; ". Empty: none.
  std::string shortcut;
};

struct MenuPopupSpec {
  std::string text;
  std::vector<MenuItemSpec> items;
};

// A key that sends a command. With a control it works only while that control has the focus;
// without, anywhere in the window except where an edit box takes the key for its own editing.
struct KeySpec {
  std::string key;  // one key sequence in the portable text form, e.g. "Space", "PgUp"
  int command = 0;
  int control = 0;  // 0: the whole window
};

struct WindowLayout {
  std::string title;
  // The client area at its smallest, in window pixels: the window opens at this size and can be
  // made larger, not smaller.
  int client_width = 0;
  int client_height = 0;
  std::vector<MenuPopupSpec> menu;
  std::vector<ControlSpec> controls;  // in order of creation, all initially disabled
  std::vector<KeySpec> keys;
};

class Window {
 public:
  virtual ~Window() = default;

  // Texts are UTF-8. Unknown ids are ignored (and read as empty).
  virtual std::string control_text(int id) const = 0;
  virtual void set_control_text(int id, std::string_view text) = 0;
  virtual void enable_control(int id, bool enabled) = 0;
  // Moves control `id` to `area`, in window pixels as ControlSpec places it (a larger window
  // moves and stretches some controls).
  virtual void place_control(int id, const Rect& area) = 0;
  virtual void enable_menu_item(int id, bool enabled) = 0;
  // Menu items that change at run time (the recent files): the text, with '&' before the
  // mnemonic and "&&" for a plain '&', and whether the item is in the menu at all.
  virtual void set_menu_item_text(int id, std::string_view text) = 0;
  virtual void show_menu_item(int id, bool visible) = 0;
  // Whether the toggle button `id` is down.
  virtual bool is_checked(int id) const = 0;

  virtual void set_title(std::string_view title) = 0;
  // Schedules a repaint of `area` without erasing it first.
  virtual void invalidate(const Rect& area) = 0;
  // Moves what the window shows in `area` by `dx` columns (to the right when positive), for
  // content that moved by whole columns: parts of `area` waiting for a repaint move along, what
  // leaves `area` is dropped and the columns that come in are repainted.
  virtual void scroll(const Rect& area, int dx) = 0;

  // While captured, every mouse move reaches the window, also outside it.
  virtual void capture_mouse() = 0;
  virtual void release_mouse() = 0;
  virtual void set_cursor(CursorShape shape) = 0;

  // Opens a one-line edit box over `area` (client pixels) holding `text` (UTF-8), all of it
  // selected, with the keyboard focus: an edit made in place. Enter, or the box losing the focus,
  // ends it with the text typed, Escape without; either way the box goes and
  // WindowEvents::on_edit_in_place_done reports it once, after the event that ended it has been
  // handled. Opening another while one is open first ends that one as Escape does.
  virtual void edit_in_place(const Rect& area, std::string_view text) = 0;

  // Gives the keyboard focus to the views, out of whatever edit box has it: the window's keys
  // work again (a command typed into a box, such as 注册 by Enter, is done with it).
  virtual void focus_views() = 0;

  // Arms the one-shot tick: WindowEvents::on_tick runs once, `milliseconds` from now, or sooner
  // when it was armed to run sooner already (events that come faster than the tick never hold it
  // off). A tick that does not arm it again is the last until the next arming.
  virtual void start_tick(int milliseconds) = 0;
  virtual void set_scroll_bar(const ScrollBarState& state) = 0;

  // Asks the window to close; the program ends once it has.
  virtual void request_close() = 0;
};

// What the window reports to the shell. Coordinates are signed client pixels: device pixels, as
// on_resize's scale says.
class WindowEvents {
 public:
  virtual ~WindowEvents() = default;
  // The client area measures `width` x `height` window pixels (never less than the layout's
  // client size) and the screen shows `scale` device pixels per window pixel. Reported before the
  // first paint and whenever either changes; until it is first reported the area is the layout's
  // at a scale of 1. The client raster of on_paint and every client coordinate (the mouse,
  // Window::invalidate, scroll and edit_in_place) count device pixels; the controls (ControlSpec,
  // Window::place_control) count window pixels.
  virtual void on_resize(int width, int height, int scale) = 0;
  virtual void on_command(int id) = 0;
  virtual void on_mouse_move(int x, int y) = 0;
  // The press happens where the last mouse move was reported.
  virtual void on_button_down() = 0;
  virtual void on_button_up() = 0;
  // A second press soon after the first at about the same place (the system's double-click):
  // reported after that press's on_button_down.
  virtual void on_double_click() = 0;
  // The edit box of Window::edit_in_place has gone: with the text typed when `accepted`.
  virtual void on_edit_in_place_done(bool accepted, const std::string& text) = 0;
  virtual void on_hscroll(ScrollRequest request, int position) = 0;
  virtual void on_tick() = 0;
  // Composes the part `area` of the client area into `client` (client_width x client_height),
  // which holds what earlier paints composed; the rest of it stays as it is.
  virtual void on_paint(Raster& client, const Rect& area) = 0;
  // The window is about to close (its close button, the window manager, request_close); false
  // keeps it open.
  virtual bool on_close_request() = 0;
  // Files were dropped on the window: local paths (the file system's bytes), in the order given.
  virtual void on_drop_files(const std::vector<std::string>& paths) = 0;
  // The mouse wheel over the client area, in whole notches: positive towards later times (the
  // wheel turned down or tilted right), negative towards earlier ones. `ctrl`: Ctrl was held.
  virtual void on_wheel(int notches, bool ctrl) = 0;
};

}  // namespace tavlenor::platform
