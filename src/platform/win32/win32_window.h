#pragma once
// The main window with Win32: a fixed-size top-level window with the menu bar and a client area
// that shows the shell's composed image under native controls, built from a WindowLayout. The
// layout is in 96-DPI pixels; the window scales it, and the image, to the DPI of its monitor.

#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/raster.h"
#include "platform/window.h"

namespace tavlenor::platform::win32 {

// The window class of the main window, for the tests and the installer's checks to find it by.
inline constexpr const wchar_t* kMainWindowClass = L"TavlenorMainWindow";

// A key of the layout (KeySpec's portable text form) as Windows reports it: a virtual key with
// the modifiers it needs, or a typed character.
struct KeyStroke {
  UINT virtual_key = 0;  // 0: a character key
  wchar_t character = 0;
  bool ctrl = false, shift = false, alt = false;
  bool operator==(const KeyStroke&) const = default;
};
// Nothing understood: virtual_key and character both 0.
KeyStroke parse_key(std::string_view text);

// The text a menu item shows for its shortcut, Windows style ("Ctrl+Shift+S"): the first of the
// key sequences.
std::wstring shortcut_label(std::string_view shortcuts);

class Win32MainWindow final : public Window {
 public:
  explicit Win32MainWindow(const WindowLayout& layout);
  ~Win32MainWindow() override;
  Win32MainWindow(const Win32MainWindow&) = delete;
  Win32MainWindow& operator=(const Win32MainWindow&) = delete;

  // Events go to `events` from now on; it must outlive the window or be reset to null.
  void set_events(WindowEvents* events) { events_ = events; }
  // Runs once the window is gone (the program's message loop ends there).
  void set_on_destroyed(std::function<void()> on_destroyed) {
    on_destroyed_ = std::move(on_destroyed);
  }
  // Shows the window centred on its monitor's work area. The events hear the client area's size
  // first: the layout's, at a scale of 1 (the window is of fixed size, and stretches the composed
  // image to its monitor's DPI itself).
  void show_centred(int show_command = SW_SHOWNORMAL);

  // The message loop's share: the layout's keys and the menu's shortcuts, then the dialog keys
  // (Tab between the controls). True when the message was used up.
  bool translate_message(MSG& message);

  HWND handle() const { return window_; }
  HWND control(int id) const;
  HMENU menu_bar() const { return menu_; }
  // The monitor's DPI the window is laid out for (96: no scaling).
  int dpi() const { return dpi_; }
  // The client area as last composed, in layout pixels.
  const Raster& client_image() const { return image_; }

  // platform::Window
  std::string control_text(int id) const override;
  void set_control_text(int id, std::string_view text) override;
  void enable_control(int id, bool enabled) override;
  void place_control(int id, const Rect& area) override;
  void enable_menu_item(int id, bool enabled) override;
  void set_menu_item_text(int id, std::string_view text) override;
  void show_menu_item(int id, bool visible) override;
  bool is_checked(int id) const override;
  void set_title(std::string_view title) override;
  void invalidate(const Rect& area) override;
  void scroll(const Rect& area, int dx) override;
  void capture_mouse() override;
  void release_mouse() override;
  void set_cursor(CursorShape shape) override;
  void edit_in_place(const Rect& area, std::string_view text) override;
  void focus_views() override;
  void start_tick(int milliseconds) override;
  void set_scroll_bar(const ScrollBarState& state) override;
  void request_close() override;

 private:
  struct MenuEntry {
    int id = 0;  // 0: a separator
    std::wstring text;
    std::wstring shortcut;
    bool visible = true;
    bool enabled = true;
  };
  struct Popup {
    HMENU menu = nullptr;
    std::vector<MenuEntry> entries;
  };
  struct Control {
    HWND window = nullptr;
    ControlSpec spec;
  };
  struct WindowKey {
    KeyStroke stroke;
    int command = 0;
    int control = 0;
  };

  static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM w, LPARAM l);
  static LRESULT CALLBACK button_proc(HWND button, UINT message, WPARAM w, LPARAM l,
                                      UINT_PTR subclass, DWORD_PTR self);
  static LRESULT CALLBACK in_place_proc(HWND box, UINT message, WPARAM w, LPARAM l,
                                        UINT_PTR subclass, DWORD_PTR self);
  LRESULT handle(UINT message, WPARAM w, LPARAM l);

  void build_menu(const WindowLayout& layout);
  void rebuild_popup(Popup& popup);
  MenuEntry* menu_entry(int id);
  void build_controls(const WindowLayout& layout);
  void build_keys(const WindowLayout& layout);
  void place_controls();
  void place_in_place_box();
  // Sizes the frame so that the client area is the layout's at the window's DPI.
  void fit_frame();
  void make_fonts();

  void paint();
  void on_scroll(int code);
  void on_wheel(int towards_later, bool ctrl);
  void report_move(int x, int y);
  void press(LPARAM at);
  void end_edit_in_place(bool accepted);
  void finish_edits_in_place();
  bool focus_in_edit() const;
  bool handle_key(const MSG& message);
  void command(int id);

  int to_device(int layout_pixels) const { return MulDiv(layout_pixels, dpi_, 96); }
  int to_layout(int device_pixels) const;

  WindowEvents* events_ = nullptr;
  std::function<void()> on_destroyed_;
  HWND window_ = nullptr;
  HMENU menu_ = nullptr;
  HACCEL accelerators_ = nullptr;
  HFONT control_font_ = nullptr;
  int dpi_ = 96;
  int client_width_ = 0, client_height_ = 0;  // in layout pixels
  std::vector<Popup> popups_;
  std::vector<Control> controls_;
  std::vector<WindowKey> keys_;
  HWND scroll_bar_ = nullptr;
  ScrollBarState scroll_state_;
  Raster image_;
  CursorShape cursor_ = CursorShape::arrow;
  POINT last_move_{-1, -1};
  bool moved_ = false;
  int wheel_rest_ = 0;
  bool wheel_ctrl_ = false;
  bool tick_active_ = false;
  int tick_interval_ = 0;
  bool in_tick_ = false;
  bool tick_rearmed_ = false;
  HWND focus_before_click_ = nullptr;
  HWND saved_focus_ = nullptr;
  std::vector<std::string> dropped_;
  // The edit box of edit_in_place while it is open, and where it stands (layout pixels).
  HWND in_place_ = nullptr;
  Rect in_place_area_;
  // Boxes that have ended, waiting to go and to be reported once the event that ended them has
  // been handled.
  struct EndedEdit {
    HWND box = nullptr;
    bool accepted = false;
    std::string text;
  };
  std::vector<EndedEdit> ended_edits_;
};

}  // namespace tavlenor::platform::win32
