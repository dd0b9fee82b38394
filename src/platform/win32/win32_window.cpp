/*
 * Runs the main window on Win32: it builds menu, shortcuts and controls from a layout, turns
 * messages into calls on events_, and carries out the program's requests to the window. Layout
 * coordinates are pixels at 96 DPI; to_device and to_layout convert them where they meet Windows.
 * window_proc passes messages to handle(), but keys are matched earlier, in translate_message,
 * which has to see a message before it is dispatched. Pictures are composed into image_ and copied
 * to the screen from there. Dropped files and ended in-place edits are queued and finished by a
 * posted message, outside the event that caused them.
 */
#include "platform/win32/win32_window.h"

#include <commctrl.h>
#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "platform/win32/dib.h"
#include "platform/win32/gdi_text.h"
#include "platform/win32/win32_strings.h"

namespace tavlenor::platform::win32 {
namespace {

// Timer messages with another id are left to the default handling.
constexpr UINT_PTR kTickTimer = 1;
// Files dropped on the window are opened once the drop has ended.
constexpr UINT kOpenDroppedFiles = WM_APP + 1;
// An edit made in place has ended: its box goes and the shell hears of it.
constexpr UINT kEditInPlaceEnded = WM_APP + 2;
// Without a sizing border or a maximise box the user cannot change the client size that the layout
// fixes. WS_CLIPCHILDREN keeps the window's painting off the controls. The frame calculations use
// the same styles as the window's creation and must go on doing so, or the client area comes out
// the wrong size.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_ACCEPTFILES;
constexpr int kLabelPixels = 12;

// The separator is a semicolon with a space, and empty parts are dropped: "Ctrl+Y; Ctrl+Shift+Z"
// gives two sequences, while ";" alone stays a key.
std::vector<std::string> split_sequences(std::string_view shortcuts) {
  std::vector<std::string> out;
  size_t start = 0;
  // After a trailing separator `start` equals the size, which substr still accepts; the part is
  // then empty and the loop ends.
  while (start <= shortcuts.size()) {
    const size_t end = shortcuts.find("; ", start);
    const std::string_view part = shortcuts.substr(
        start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!part.empty()) out.emplace_back(part);
    if (end == std::string_view::npos) break;
    start = end + 2;
  }
  return out;
}

// Returns 0 for a name it does not know. Only capitals count as letter keys, because the virtual
// key codes of letters and digits equal their ASCII codes; parse_key therefore takes "a" as a
// typed character.
UINT named_key(std::string_view name) {
  static const std::map<std::string_view, UINT> keys{
      {"Space", VK_SPACE},  {"Del", VK_DELETE}, {"Delete", VK_DELETE}, {"Left", VK_LEFT},
      {"Right", VK_RIGHT},  {"Up", VK_UP},      {"Down", VK_DOWN},     {"PgUp", VK_PRIOR},
      {"PgDown", VK_NEXT},  {"Home", VK_HOME},  {"End", VK_END},       {"Return", VK_RETURN},
      {"Enter", VK_RETURN}, {"Esc", VK_ESCAPE}, {"Tab", VK_TAB},       {"Backspace", VK_BACK},
      {"Ins", VK_INSERT}};
  if (const auto it = keys.find(name); it != keys.end()) return it->second;
  if (name.size() == 1 &&
      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= '0' && name[0] <= '9'))) {
    return static_cast<UINT>(name[0]);
  }
  // A lone "F" was returned above as the letter key. "F5" gives VK_F1 + 4; without digits atoi
  // gives 0 and the range test fails.
  if (name.size() >= 2 && name[0] == 'F') {
    const int n = std::atoi(std::string(name.substr(1)).c_str());
    if (n >= 1 && n <= 24) return static_cast<UINT>(VK_F1 + n - 1);
  }
  return 0;
}

// The high bit tells whether the key was down as of the message being handled, not at this
// instant, so a shortcut is judged by the modifiers held when it was typed.
bool key_down(int virtual_key) { return (GetKeyState(virtual_key) & 0x8000) != 0; }

// With a null instance these are the system's shared cursors, which the program does not destroy.
HCURSOR system_cursor(CursorShape shape) {
  switch (shape) {
    case CursorShape::size_we:
      return LoadCursorW(nullptr, IDC_SIZEWE);
    case CursorShape::size_ns:
      return LoadCursorW(nullptr, IDC_SIZENS);
    case CursorShape::arrow:
      break;
  }
  return LoadCursorW(nullptr, IDC_ARROW);
}

}  // namespace

// Reads modifiers from the left, then one key: "Ctrl+Shift+S" gives ctrl, shift and the virtual
// key 'S', while "[" gives a character. Text it cannot read gives an empty stroke, with key and
// character both 0, which build_menu and build_keys skip.
KeyStroke parse_key(std::string_view text) {
  KeyStroke stroke;
  // "+" alone is the plus key; in "Ctrl++" the last "+" is.
  std::string_view rest = text;
  while (true) {
    const size_t plus = rest.find('+');
    // For "+" alone `plus` is 0, so the loop ends with the sign itself left as the key.
    if (plus == std::string_view::npos || plus + 1 >= rest.size() || plus == 0) break;
    const std::string_view modifier = rest.substr(0, plus);
    if (modifier == "Ctrl") {
      stroke.ctrl = true;
    } else if (modifier == "Shift") {
      stroke.shift = true;
    } else if (modifier == "Alt") {
      stroke.alt = true;
    } else {
      return {};
    }
    rest = rest.substr(plus + 1);
  }
  if (const UINT key = named_key(rest); key != 0) {
    // A stroke holds either a virtual key or a character, never both; handle_key compares the
    // first with WM_KEYDOWN and the second with WM_CHAR.
    stroke.virtual_key = key;
  } else if (rest.size() == 1 && !stroke.ctrl && !stroke.alt) {
    // Through unsigned char, so that a byte above 0x7F is not sign-extended into another
    // character.
    stroke.character = static_cast<wchar_t>(static_cast<unsigned char>(rest[0]));
  } else {
    return {};
  }
  return stroke;
}

// The menu shows only the first sequence of an item, although build_menu registers the others as
// well.
std::wstring shortcut_label(std::string_view shortcuts) {
  const std::vector<std::string> sequences = split_sequences(shortcuts);
  return sequences.empty() ? std::wstring() : widen(sequences.front());
}

// The order matters: the menu is needed to create the window, the window to learn the DPI, the DPI
// to size the frame and the fonts, and the fonts to build the controls. place_controls comes last
// and moves the controls from layout positions to device positions.
Win32MainWindow::Win32MainWindow(const WindowLayout& layout)
    : client_width_(layout.client_width),
      client_height_(layout.client_height),
      image_(layout.client_width, layout.client_height) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  // The class is registered once for the process; a later window finds it here.
  if (!GetClassInfoExW(instance, kMainWindowClass, &window_class)) {
    // A second press soon after the first comes as WM_LBUTTONDBLCLK.
    window_class.style = CS_DBLCLKS;
    window_class.lpfnWndProc = &Win32MainWindow::window_proc;
    window_class.hInstance = instance;
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // The program's icon (resource 1) where the executable has one.
    window_class.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    window_class.lpszClassName = kMainWindowClass;
    RegisterClassExW(&window_class);
  }
  build_menu(layout);
  // Made at 96 DPI and moved to the monitor's DPI once the window exists.
  RECT frame{0, 0, client_width_, client_height_};
  // The outer size that gives this client area; TRUE counts the menu bar, as a single line.
  AdjustWindowRectEx(&frame, kStyle, TRUE, kExStyle);
  // `this` comes back in WM_NCCREATE, so window_ is already set while this call is still running.
  window_ = CreateWindowExW(kExStyle, kMainWindowClass, widen(layout.title).c_str(), kStyle,
                            CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                            frame.bottom - frame.top, nullptr, menu_, instance, this);
  dpi_ = static_cast<int>(GetDpiForWindow(window_));
  // GetDpiForWindow gives 0 when it fails, and to_layout divides by this value.
  if (dpi_ <= 0) dpi_ = 96;
  fit_frame();
  make_fonts();
  build_controls(layout);
  build_keys(layout);
  place_controls();
}

// DestroyWindow sends messages that run through handle() on this object, so both ways out to the
// rest of the program are closed first. The menu goes with the window it belongs to; the shortcut
// table and the font have to be released here, the font after the controls that use it.
Win32MainWindow::~Win32MainWindow() {
  events_ = nullptr;
  on_destroyed_ = nullptr;
  if (window_ != nullptr) DestroyWindow(window_);
  if (accelerators_ != nullptr) DestroyAcceleratorTable(accelerators_);
  if (control_font_ != nullptr) DeleteObject(control_font_);
}

// Centres the frame in the monitor's work area, then lifts it by 20 layout pixels. At 96 DPI a
// frame 600 high in an area 1040 high starts (1040 - 600) / 2 - 20 = 200 below its top. The limit
// at 0 keeps the title bar reachable when the frame is larger than the area.
void Win32MainWindow::show_centred(int show_command) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  RECT frame{};
  GetWindowRect(window_, &frame);
  if (GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor)) {
    const RECT& work = monitor.rcWork;
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    const int x = work.left + std::max<int>((work.right - work.left - width) / 2, 0);
    const int y =
        work.top + std::max<int>((work.bottom - work.top - height) / 2 - to_device(20), 0);
    SetWindowPos(window_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // The shell learns its size, in layout pixels, before UpdateWindow forces the first paint.
  if (events_ != nullptr) events_->on_resize(client_width_, client_height_, 1);
  ShowWindow(window_, show_command);
  UpdateWindow(window_);
}

HWND Win32MainWindow::control(int id) const {
  for (const Control& c : controls_) {
    if (c.spec.id == id) return c.window;
  }
  return nullptr;
}

// ---- Building ----------------------------------------------------------------------------

void Win32MainWindow::build_menu(const WindowLayout& layout) {
  menu_ = CreateMenu();
  std::vector<ACCEL> accelerators;
  for (const MenuPopupSpec& spec : layout.menu) {
    Popup popup;
    popup.menu = CreatePopupMenu();
    for (const MenuItemSpec& item : spec.items) {
      // The entry is kept beside the Windows menu, because rebuild_popup makes the menu again from
      // it. Items start visible and enabled; id 0 stands for a separator.
      popup.entries.push_back(
          {item.id, widen(item.text), shortcut_label(item.shortcut), true, true});
      for (const std::string& sequence : split_sequences(item.shortcut)) {
        const KeyStroke stroke = parse_key(sequence);
        // The table holds virtual keys only, so a stroke known just by its character cannot be
        // entered.
        if (stroke.virtual_key == 0) continue;
        BYTE flags = FVIRTKEY;
        if (stroke.ctrl) flags |= FCONTROL;
        if (stroke.shift) flags |= FSHIFT;
        if (stroke.alt) flags |= FALT;
        accelerators.push_back(
            {flags, static_cast<WORD>(stroke.virtual_key), static_cast<WORD>(item.id)});
      }
    }
    rebuild_popup(popup);
    AppendMenuW(menu_, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup.menu),
                widen(spec.text).c_str());
    popups_.push_back(std::move(popup));
  }
  // Without shortcuts accelerators_ stays null, and translate_message tests for that.
  if (!accelerators.empty()) {
    accelerators_ =
        CreateAcceleratorTableW(accelerators.data(), static_cast<int>(accelerators.size()));
  }
}

// Empties the popup and fills it again from its entries. The menu handle stays the same, so the
// popup keeps its place in the menu bar.
void Win32MainWindow::rebuild_popup(Popup& popup) {
  while (GetMenuItemCount(popup.menu) > 0) DeleteMenu(popup.menu, 0, MF_BYPOSITION);
  // Hidden items go; the separators around them collapse into one, and none starts or ends the
  // menu.
  bool separator_pending = false;
  bool any_item = false;
  for (const MenuEntry& entry : popup.entries) {
    if (!entry.visible) continue;
    if (entry.id == 0) {
      // A separator is only noted here and written when the next visible item arrives. A,
      // separator, hidden B, separator, C therefore gives A, one separator, C.
      separator_pending = any_item;
      continue;
    }
    if (separator_pending) AppendMenuW(popup.menu, MF_SEPARATOR, 0, nullptr);
    separator_pending = false;
    any_item = true;
    std::wstring text = entry.text;
    // Text after a tab is set in the menu's shortcut column.
    if (!entry.shortcut.empty()) text += L"\t" + entry.shortcut;
    AppendMenuW(popup.menu, MF_STRING | (entry.enabled ? MF_ENABLED : MF_GRAYED),
                static_cast<UINT_PTR>(entry.id), text.c_str());
  }
}

// Separators share id 0, so that id finds nothing. The pointer goes into the popups_ vector and
// holds only while no popup is added.
Win32MainWindow::MenuEntry* Win32MainWindow::menu_entry(int id) {
  for (Popup& popup : popups_) {
    for (MenuEntry& entry : popup.entries) {
      if (entry.id == id && id != 0) return &entry;
    }
  }
  return nullptr;
}

// Deletes the font the controls may still be using, so place_controls has to follow and hand them
// the new one.
void Win32MainWindow::make_fonts() {
  if (control_font_ != nullptr) DeleteObject(control_font_);
  control_font_ = create_label_font(primary_label_face(), to_device(kLabelPixels));
}

// The controls are made disabled and at their layout positions; enable_control and place_controls
// do the rest.
void Win32MainWindow::build_controls(const WindowLayout& layout) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  for (const ControlSpec& spec : layout.controls) {
    const wchar_t* window_class = L"BUTTON";
    DWORD style = WS_CHILD | WS_VISIBLE | WS_DISABLED;
    DWORD ex_style = 0;
    switch (spec.kind) {
      case ControlKind::scroll_bar:
        window_class = L"SCROLLBAR";
        style |= SBS_HORZ;
        break;
      case ControlKind::push_button:
        style |= WS_TABSTOP | BS_PUSHBUTTON;
        break;
      case ControlKind::toggle_button:
        // A check box that looks like a button. It flips its state by itself on a click, and
        // is_checked reads the state from it.
        style |= WS_TABSTOP | BS_AUTOCHECKBOX | BS_PUSHLIKE;
        break;
      case ControlKind::edit_box:
        window_class = L"EDIT";
        style |= WS_TABSTOP | ES_AUTOHSCROLL | ES_LEFT;
        ex_style = WS_EX_CLIENTEDGE;
        break;
    }
    // For a child window the menu argument is the control's id, which comes back in WM_COMMAND.
    HWND window =
        CreateWindowExW(ex_style, window_class, widen(spec.text).c_str(), style, spec.x, spec.y,
                        spec.width, spec.height, window_,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(spec.id)), instance, nullptr);
    if (spec.kind == ControlKind::scroll_bar) {
      scroll_bar_ = window;
      SCROLLINFO info{sizeof(info), SIF_ALL, 0, 0, 0, 0, 0};
      SetScrollInfo(window, SB_CTL, &info, FALSE);
    } else {
      SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(control_font_), FALSE);
    }
    if (spec.kind == ControlKind::push_button || spec.kind == ControlKind::toggle_button) {
      SetWindowSubclass(window, &Win32MainWindow::button_proc, 1,
                        reinterpret_cast<DWORD_PTR>(this));
    }
    controls_.push_back({window, spec});
  }
}

// Keeps the layout's order, which decides in handle_key when two entries match the same stroke.
void Win32MainWindow::build_keys(const WindowLayout& layout) {
  for (const KeySpec& spec : layout.keys) {
    const KeyStroke stroke = parse_key(spec.key);
    if (stroke.virtual_key == 0 && stroke.character == 0) continue;
    keys_.push_back({stroke, spec.command, spec.control});
  }
}

// Converts both edges of a control and takes the difference, instead of scaling its width. Two
// controls that share an edge in the layout then share it on the screen too, whatever the scale;
// widths rounded on their own could leave a gap or an overlap.
void Win32MainWindow::place_controls() {
  for (const Control& c : controls_) {
    SetWindowPos(c.window, nullptr, to_device(c.spec.x), to_device(c.spec.y),
                 to_device(c.spec.x + c.spec.width) - to_device(c.spec.x),
                 to_device(c.spec.y + c.spec.height) - to_device(c.spec.y),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    if (c.window != scroll_bar_) {
      SendMessageW(c.window, WM_SETFONT, reinterpret_cast<WPARAM>(control_font_), TRUE);
    }
  }
  place_in_place_box();
}

// Also run from place_controls, so an open box follows a change of DPI. HWND_TOP keeps it above
// the controls it may cover.
void Win32MainWindow::place_in_place_box() {
  if (in_place_ == nullptr) return;
  const Rect& a = in_place_area_;
  SetWindowPos(in_place_, HWND_TOP, to_device(a.left), to_device(a.top),
               to_device(a.right) - to_device(a.left), to_device(a.bottom) - to_device(a.top),
               SWP_NOACTIVATE);
  SendMessageW(in_place_, WM_SETFONT, reinterpret_cast<WPARAM>(control_font_), TRUE);
}

// Gives the client area the layout's size at the current DPI without moving the window. It needs
// dpi_ to be up to date.
void Win32MainWindow::fit_frame() {
  RECT frame{0, 0, to_device(client_width_), to_device(client_height_)};
  AdjustWindowRectExForDpi(&frame, kStyle, TRUE, kExStyle, static_cast<UINT>(dpi_));
  SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // A menu bar that wraps onto a second line takes from the client area: make up for it.
  RECT client{};
  GetClientRect(window_, &client);
  // If 600 pixels are wanted and a second menu line leaves 580, the frame is made 20 higher.
  const int missing = to_device(client_height_) - (client.bottom - client.top);
  if (missing > 0) {
    SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left,
                 frame.bottom - frame.top + missing, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// At 144 DPI, device pixel 10 gives 6.67 and so 6, and device pixel -1 gives -0.67 and so -1.
// Cutting off the fraction would turn the latter into 0, a point inside the window.
int Win32MainWindow::to_layout(int device_pixels) const {
  // Down, also for the negative coordinates of a captured mouse left of the window.
  return static_cast<int>(std::floor(static_cast<double>(device_pixels) * 96.0 / dpi_));
}

// ---- Messages ----------------------------------------------------------------------------

LRESULT CALLBACK Win32MainWindow::window_proc(HWND window, UINT message, WPARAM w, LPARAM l) {
  // The object is tied to the window here and not after CreateWindowExW, because the messages sent
  // during creation already need it.
  if (message == WM_NCCREATE) {
    auto* self = static_cast<Win32MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<Win32MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Some messages, such as WM_GETMINMAXINFO, can come before WM_NCCREATE, and WM_NCDESTROY clears
  // the pointer again.
  if (self == nullptr) return DefWindowProcW(window, message, w, l);
  return self->handle(message, w, l);
}

LRESULT CALLBACK Win32MainWindow::button_proc(HWND button, UINT message, WPARAM w, LPARAM l,
                                              UINT_PTR, DWORD_PTR self_pointer) {
  auto* self = reinterpret_cast<Win32MainWindow*>(self_pointer);
  // A click on a button takes the keyboard focus from the edit boxes and gives it to the views,
  // as a click on them does (Space stays the window's key); the focus reaches a button by Tab
  // only.
  if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) {
    // Noted before the default handling, which moves the focus to the button.
    self->focus_before_click_ = GetFocus();
  }
  const LRESULT result = DefSubclassProc(button, message, w, l);
  if (message == WM_LBUTTONUP && self->focus_before_click_ != nullptr) {
    const HWND before = std::exchange(self->focus_before_click_, nullptr);
    // By now the default handling has reported the click. A button that already had the focus
    // keeps it, and so does another window that the click's command gave it to.
    if (before != button && GetFocus() == button) self->focus_views();
  }
  return result;
}

LRESULT CALLBACK Win32MainWindow::in_place_proc(HWND box, UINT message, WPARAM w, LPARAM l,
                                                UINT_PTR, DWORD_PTR self_pointer) {
  auto* self = reinterpret_cast<Win32MainWindow*>(self_pointer);
  // end_edit_in_place clears in_place_ first, so a box that has ended gets default handling only
  // and cannot end a second time.
  if (box == self->in_place_) {
    switch (message) {
      case WM_KEYDOWN:
        if (w == VK_RETURN || w == VK_ESCAPE) {
          // Return accepts the text, Escape rejects it.
          self->end_edit_in_place(w == VK_RETURN);
          return 0;
        }
        break;
      case WM_CHAR:
        // The characters of Return and Escape: a one-line box would only beep at them.
        if (w == L'\r' || w == 0x1b) return 0;
        break;
      case WM_KILLFOCUS: {
        const LRESULT result = DefSubclassProc(box, message, w, l);
        // Leaving the box by any other way accepts the text, once the control has dealt with the
        // loss of focus itself.
        self->end_edit_in_place(true);
        return result;
      }
      default:
        break;
    }
  }
  return DefSubclassProc(box, message, w, l);
}

LRESULT Win32MainWindow::handle(UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_PAINT:
      paint();
      return 0;
    case WM_ERASEBKGND:
      return 1;  // every pixel is painted from the composed image
    case WM_COMMAND: {
      const int id = LOWORD(w);
      const int code = HIWORD(w);
      if (l == 0) {  // a menu item or a shortcut
        command(id);
        return 0;
      }
      const HWND from = reinterpret_cast<HWND>(l);
      const auto it = std::find_if(controls_.begin(), controls_.end(),
                                   [&](const Control& c) { return c.window == from; });
      if (it == controls_.end()) return 0;
      if (it->spec.kind == ControlKind::edit_box) {
        // Windows sends EN_CHANGE for text set by the program too, so set_control_text with a new
        // text also ends in a command.
        if (code == EN_CHANGE) command(id);
      } else if (code == BN_CLICKED) {
        command(id);
      }
      return 0;
    }
    case WM_HSCROLL:
      if (reinterpret_cast<HWND>(l) == scroll_bar_) on_scroll(LOWORD(w));
      return 0;
    case WM_MOUSEMOVE:
      report_move(GET_X_LPARAM(l), GET_Y_LPARAM(l));
      return 0;
    case WM_LBUTTONDOWN:
      press(l);
      return 0;
    case WM_LBUTTONDBLCLK:
      // The second press of a double click comes as this message alone.
      press(l);
      if (events_ != nullptr) events_->on_double_click();
      return 0;
    case WM_LBUTTONUP:
      if (events_ != nullptr) events_->on_button_up();
      return 0;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL: {
      // Wheel messages carry screen coordinates, unlike the other mouse messages here.
      POINT at{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
      ScreenToClient(window_, &at);
      RECT client{};
      GetClientRect(window_, &client);
      if (!PtInRect(&client, at)) return 0;
      const int delta = GET_WHEEL_DELTA_WPARAM(w);
      // A turn towards the user, and a tilt to the right, go to later times.
      on_wheel(message == WM_MOUSEWHEEL ? -delta : delta,
               (GET_KEYSTATE_WPARAM(w) & MK_CONTROL) != 0);
      return 0;
    }
    case WM_SETCURSOR:
      // Only over the window's own client area; the frame and the controls keep their usual
      // cursors. TRUE stops the default handling from setting another one.
      if (reinterpret_cast<HWND>(w) == window_ && LOWORD(l) == HTCLIENT) {
        SetCursor(system_cursor(cursor_));
        return TRUE;
      }
      break;
    case WM_TIMER:
      if (w != kTickTimer) break;
      // A box opened during a tick runs its own message loop: no tick inside a tick.
      if (in_tick_) return 0;
      in_tick_ = true;
      // A tick happens once unless on_tick asks for the next through start_tick, which sets this
      // flag. The Windows timer repeats by itself, so it has to be stopped when nobody asked.
      tick_rearmed_ = false;
      if (events_ != nullptr) events_->on_tick();
      in_tick_ = false;
      // tick_active_ is already false if the window was destroyed during the tick.
      if (!tick_rearmed_ && tick_active_) {
        KillTimer(window_, kTickTimer);
        tick_active_ = false;
      }
      return 0;
    case WM_DROPFILES: {
      const auto drop = reinterpret_cast<HDROP>(w);
      // This index asks for the number of files.
      const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
      std::vector<std::string> paths;
      for (UINT i = 0; i < count; ++i) {
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        // The length leaves out the final NUL, so the buffer is one longer for the call and is cut
        // back afterwards.
        std::wstring path(length + 1, L'\0');
        DragQueryFileW(drop, i, path.data(), length + 1);
        path.resize(length);
        paths.push_back(narrow(path));
      }
      DragFinish(drop);
      if (paths.empty()) return 0;
      // The drop ends first: the source is not kept waiting while the file opens and asks.
      dropped_ = std::move(paths);
      PostMessageW(window_, kOpenDroppedFiles, 0, 0);
      return 0;
    }
    case kOpenDroppedFiles:
      if (events_ != nullptr && !dropped_.empty()) {
        // Taken out of the member first: opening a file may show a box that handles messages, and
        // a new drop can then fill dropped_ again. The message of a drop that was replaced before
        // its turn finds the list empty.
        const std::vector<std::string> paths = std::move(dropped_);
        dropped_.clear();
        events_->on_drop_files(paths);
      }
      return 0;
    case kEditInPlaceEnded:
      finish_edits_in_place();
      return 0;
    case WM_ACTIVATE:
      // The focus goes back to the control that had it when the window was left.
      if (LOWORD(w) == WA_INACTIVE) {
        const HWND focus = GetFocus();
        // Only a child is remembered. If the window itself had the focus, the default handling
        // gives it back on activation.
        saved_focus_ = focus != nullptr && IsChild(window_, focus) ? focus : nullptr;
      } else if (saved_focus_ != nullptr && IsWindow(saved_focus_) &&
                 IsWindowEnabled(saved_focus_)) {
        // Returning here skips the default handling, which would put the focus on the window
        // itself.
        SetFocus(saved_focus_);
        return 0;
      }
      break;
    case WM_DPICHANGED: {
      // Set first, since the frame, the fonts and the positions below are all computed from it. Of
      // the suggested rectangle only the corner is used; fit_frame works out the size from the
      // layout.
      dpi_ = HIWORD(w);
      const auto* suggested = reinterpret_cast<const RECT*>(l);
      SetWindowPos(window_, nullptr, suggested->left, suggested->top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      fit_frame();
      make_fonts();
      place_controls();
      InvalidateRect(window_, nullptr, FALSE);
      return 0;
    }
    case WM_CLOSE:
      // A refusal from the shell, for instance while it still has work to save, leaves the window
      // open.
      if (events_ != nullptr && !events_->on_close_request()) return 0;
      DestroyWindow(window_);
      return 0;
    case WM_DESTROY:
      if (tick_active_) KillTimer(window_, kTickTimer);
      tick_active_ = false;
      return 0;
    case WM_NCDESTROY: {
      // A copy, because window_ is cleared before the last call needs the handle. on_destroyed_
      // runs when the object already counts as windowless, and no member is read after it.
      const HWND window = window_;
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      window_ = nullptr;
      controls_.clear();
      scroll_bar_ = nullptr;
      in_place_ = nullptr;
      ended_edits_.clear();
      if (on_destroyed_) on_destroyed_();
      return DefWindowProcW(window, message, w, l);
    }
    default:
      break;
  }
  return DefWindowProcW(window_, message, w, l);
}

void Win32MainWindow::paint() {
  // The parts waiting for a paint, each composed and copied on its own (the image keeps the
  // earlier paints).
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  // Has to come before BeginPaint, which empties the update region.
  const int kind = GetUpdateRgn(window_, region, FALSE);
  std::vector<RECT> rects;
  if (kind != NULLREGION && kind != ERROR) {
    // The first call only gives the size; the second one fills the buffer.
    const DWORD bytes = GetRegionData(region, 0, nullptr);
    std::vector<char> buffer(bytes);
    auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
    if (bytes > 0 && GetRegionData(region, bytes, data) == bytes) {
      const auto* r = reinterpret_cast<const RECT*>(data->Buffer);
      rects.assign(r, r + data->rdh.nCount);
    }
  }
  DeleteObject(region);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window_, &ps);
  // Without a usable region the bounding rectangle of the paint is taken instead.
  if (rects.empty()) rects.push_back(ps.rcPaint);
  const BITMAPINFO info = raster_bitmap_info(image_.width(), image_.height());
  SetStretchBltMode(dc, COLORONCOLOR);
  // Right and bottom edges are exclusive, so the last pixel inside is converted and 1 added. At
  // 144 DPI the device columns 10 to 20 give the layout columns 6 to 13: 10 / 1.5 is 6.67, and 19
  // / 1.5 is 12.67.
  for (const RECT& device : rects) {
    // The layout pixels that cover the device rectangle.
    Rect area{to_layout(device.left), to_layout(device.top), to_layout(device.right - 1) + 1,
              to_layout(device.bottom - 1) + 1};
    // An invalid area can reach past the layout, and the shell must not compose outside the image.
    area.left = std::clamp(area.left, 0, client_width_);
    area.right = std::clamp(area.right, 0, client_width_);
    area.top = std::clamp(area.top, 0, client_height_);
    area.bottom = std::clamp(area.bottom, 0, client_height_);
    if (area.left >= area.right || area.top >= area.bottom) continue;
    if (events_ != nullptr) events_->on_paint(image_, area);
    const int w = area.right - area.left;
    const int h = area.bottom - area.top;
    // At this scale layout and device pixels are the same, so a plain copy will do. In both
    // branches the source row counts from the bottom: for an image 600 high and an area from 100
    // to 150 it is 600 - 150 = 450.
    if (dpi_ == 96) {
      // Rows are counted from the bottom of the source for SetDIBitsToDevice, also top-down.
      SetDIBitsToDevice(dc, area.left, area.top, static_cast<DWORD>(w), static_cast<DWORD>(h),
                        area.left, image_.height() - area.bottom, 0,
                        static_cast<UINT>(image_.height()), image_.data(), &info, DIB_RGB_COLORS);
    } else {
      // Edges are converted as in place_controls, so that areas painted one after the other meet
      // without a seam.
      const int x0 = to_device(area.left), y0 = to_device(area.top);
      StretchDIBits(dc, x0, y0, to_device(area.right) - x0, to_device(area.bottom) - y0, area.left,
                    image_.height() - area.bottom, w, h, image_.data(), &info, DIB_RGB_COLORS,
                    SRCCOPY);
    }
  }
  EndPaint(window_, &ps);
}

// on_button_down carries no position: the shell goes by the last on_mouse_move, which must
// therefore match the place of the press.
void Win32MainWindow::press(LPARAM at) {
  const int x = to_layout(GET_X_LPARAM(at));
  const int y = to_layout(GET_Y_LPARAM(at));
  // A press happens where the pointer is; make sure the shell has seen it arrive there.
  if (!moved_ || x != last_move_.x || y != last_move_.y)
    report_move(GET_X_LPARAM(at), GET_Y_LPARAM(at));
  if (events_ != nullptr) events_->on_button_down();
}

void Win32MainWindow::report_move(int device_x, int device_y) {
  const int x = to_layout(device_x);
  const int y = to_layout(device_y);
  last_move_ = {x, y};
  moved_ = true;
  if (events_ != nullptr) events_->on_mouse_move(x, y);
}

// Gathers the small steps of fine wheels until they make a whole notch of WHEEL_DELTA, 120. Three
// steps of 50 give 50, 100 and 150: the third reports one notch and leaves 30. The division cuts
// towards zero, so -150 gives -1 and leaves -30.
void Win32MainWindow::on_wheel(int towards_later, bool ctrl) {
  // What was gathered for scrolling does not zoom, and a turn back starts afresh.
  if (ctrl != wheel_ctrl_ || (wheel_rest_ > 0 && towards_later < 0) ||
      (wheel_rest_ < 0 && towards_later > 0)) {
    wheel_rest_ = 0;
  }
  wheel_ctrl_ = ctrl;
  wheel_rest_ += towards_later;
  const int notches = wheel_rest_ / WHEEL_DELTA;
  if (notches == 0) return;
  wheel_rest_ -= notches * WHEEL_DELTA;
  if (events_ != nullptr) events_->on_wheel(notches, ctrl);
}

void Win32MainWindow::on_scroll(int code) {
  if (events_ == nullptr) return;
  // WM_HSCROLL itself has only 16 bits for the position; this reads all 32.
  const auto track_position = [this] {
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_TRACKPOS;
    GetScrollInfo(scroll_bar_, SB_CTL, &info);
    return info.nTrackPos;
  };
  switch (code) {
    case SB_LINELEFT:
      events_->on_hscroll(ScrollRequest::line_left, 0);
      break;
    case SB_LINERIGHT:
      events_->on_hscroll(ScrollRequest::line_right, 0);
      break;
    case SB_PAGELEFT:
      events_->on_hscroll(ScrollRequest::page_left, 0);
      break;
    case SB_PAGERIGHT:
      events_->on_hscroll(ScrollRequest::page_right, 0);
      break;
    case SB_LEFT:
      events_->on_hscroll(ScrollRequest::to_left, 0);
      break;
    case SB_RIGHT:
      events_->on_hscroll(ScrollRequest::to_right, 0);
      break;
    case SB_THUMBTRACK:
      events_->on_hscroll(ScrollRequest::thumb_track, track_position());
      break;
    case SB_THUMBPOSITION:
      events_->on_hscroll(ScrollRequest::thumb_position, track_position());
      break;
    case SB_ENDSCROLL:
      events_->on_hscroll(ScrollRequest::end_scroll, 0);
      break;
    default:
      break;
  }
}

void Win32MainWindow::command(int id) {
  if (events_ != nullptr) events_->on_command(id);
}

// ---- Keys --------------------------------------------------------------------------------

bool Win32MainWindow::focus_in_edit() const {
  const HWND focus = GetFocus();
  // in_place_ is null while no box is open, so without the first test "no focus" would count as
  // editing.
  if (focus != nullptr && focus == in_place_) return true;
  return std::any_of(controls_.begin(), controls_.end(), [&](const Control& c) {
    return c.window == focus && c.spec.kind == ControlKind::edit_box;
  });
}

// Runs the command of the first matching key and returns true, which means the message is used up.
bool Win32MainWindow::handle_key(const MSG& message) {
  const bool ctrl = key_down(VK_CONTROL), shift = key_down(VK_SHIFT), alt = key_down(VK_MENU);
  const HWND focus = GetFocus();
  const bool editing = focus_in_edit();
  const auto matches = [&](const KeyStroke& stroke) {
    if (message.message == WM_CHAR) {
      // The character already contains the effect of Shift, so Shift is not compared.
      return stroke.virtual_key == 0 && stroke.character == static_cast<wchar_t>(message.wParam) &&
             !ctrl && !alt;
    }
    // The modifiers have to match exactly: a key for Ctrl+S does not answer to Ctrl+Shift+S.
    return stroke.virtual_key != 0 && stroke.virtual_key == message.wParam && stroke.ctrl == ctrl &&
           stroke.shift == shift && stroke.alt == alt;
  };
  // A control's own key first, then the window's keys that an edit box with the focus does not
  // use for its own editing (characters, space, Delete, the arrows, Home, End).
  for (const WindowKey& key : keys_) {
    // This holds even while the control is an edit box, so a box can have a Return key of its own.
    if (key.control != 0 && control(key.control) == focus && matches(key.stroke)) {
      command(key.command);
      return true;
    }
  }
  for (const WindowKey& key : keys_) {
    if (key.control != 0 || !matches(key.stroke)) continue;
    if (editing) {
      const UINT vk = key.stroke.virtual_key;
      // A `vk` of 0 is a stroke by character, which the user is typing into the box. Modifiers are
      // not looked at, so Ctrl+Left stays with the box as well; keys such as F5 still work from
      // there.
      const bool edit_key = vk == 0 || vk == VK_SPACE || vk == VK_DELETE || vk == VK_LEFT ||
                            vk == VK_RIGHT || vk == VK_HOME || vk == VK_END || vk == VK_BACK;
      if (edit_key) continue;
    }
    command(key.command);
    return true;
  }
  return false;
}

// To be called before a message is translated and dispatched; true means it is used up. The order
// sets the precedence: an edit in place, Escape in an edit box, the window's keys, the menu's
// shortcuts, then Tab.
bool Win32MainWindow::translate_message(MSG& message) {
  if (window_ == nullptr) return false;
  // Messages of other windows, such as dialogs, are not touched.
  if (message.hwnd != window_ && !IsChild(window_, message.hwnd)) return false;
  // Return and Escape end an edit made in place, whatever the window's keys say.
  const bool ends_edit = message.hwnd == in_place_ && in_place_ != nullptr &&
                         (message.wParam == VK_RETURN || message.wParam == VK_ESCAPE);
  // Left to in_place_proc, which tells accepting from rejecting.
  if (ends_edit) return false;
  // Escape leaves an edit box (its text stays).
  if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE && focus_in_edit()) {
    focus_views();
    return true;
  }
  // WM_CHAR is made by TranslateMessage from an earlier WM_KEYDOWN, so a character key comes by
  // twice and matches on the second pass.
  if (message.message == WM_KEYDOWN || message.message == WM_CHAR) {
    if (handle_key(message)) return true;
  }
  if (accelerators_ != nullptr && message.message == WM_KEYDOWN) {
    // An edit box keeps its own undo keys.
    const bool undo_key = key_down(VK_CONTROL) && (message.wParam == 'Z' || message.wParam == 'Y');
    if (!(undo_key && focus_in_edit()) && TranslateAcceleratorW(window_, accelerators_, &message)) {
      return true;
    }
  }
  // Tab and Shift+Tab between the controls. Return and Escape mean nothing here (no default
  // button), and the arrows stay with the edit boxes.
  if (message.message == WM_KEYDOWN && message.wParam == VK_TAB) {
    return IsDialogMessageW(window_, &message) != 0;
  }
  return false;
}

// ---- platform::Window --------------------------------------------------------------------

std::string Win32MainWindow::control_text(int id) const {
  const HWND window = control(id);
  if (window == nullptr || window == scroll_bar_) return {};
  return narrow(window_text(window));
}

void Win32MainWindow::set_control_text(int id, std::string_view text) {
  const HWND window = control(id);
  if (window == nullptr || window == scroll_bar_) return;
  const std::wstring wide = widen(text);
  // As a change that changes nothing: no notification.
  if (window_text(window) == wide) return;
  SetWindowTextW(window, wide.c_str());
}

// Changes the stored layout position and not just the window, so that the new place survives a
// change of DPI.
void Win32MainWindow::place_control(int id, const Rect& area) {
  const auto it = std::find_if(controls_.begin(), controls_.end(),
                               [id](const Control& c) { return c.spec.id == id; });
  if (it == controls_.end()) return;
  it->spec.x = area.left;
  it->spec.y = area.top;
  it->spec.width = area.right - area.left;
  it->spec.height = area.bottom - area.top;
  place_controls();
}

void Win32MainWindow::enable_control(int id, bool enabled) {
  if (const HWND window = control(id)) EnableWindow(window, enabled ? TRUE : FALSE);
}

void Win32MainWindow::enable_menu_item(int id, bool enabled) {
  MenuEntry* entry = menu_entry(id);
  if (entry == nullptr) return;
  // Remembered as well, since rebuild_popup makes the item from its entry. For a hidden item,
  // which is not in the menu, this is what counts once it is shown again.
  entry->enabled = enabled;
  EnableMenuItem(menu_, static_cast<UINT>(id), MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

// Searches by itself instead of using menu_entry, because it needs the popup to rebuild and not
// only the entry.
void Win32MainWindow::set_menu_item_text(int id, std::string_view text) {
  for (Popup& popup : popups_) {
    for (MenuEntry& entry : popup.entries) {
      if (entry.id != id || id == 0) continue;
      entry.text = widen(text);
      rebuild_popup(popup);
      return;
    }
  }
}

void Win32MainWindow::show_menu_item(int id, bool visible) {
  for (Popup& popup : popups_) {
    for (MenuEntry& entry : popup.entries) {
      if (entry.id != id || id == 0) continue;
      if (entry.visible == visible) return;
      entry.visible = visible;
      rebuild_popup(popup);
      return;
    }
  }
}

// The state is held by the button alone; an unknown id or another kind of control counts as not
// checked.
bool Win32MainWindow::is_checked(int id) const {
  const auto it = std::find_if(controls_.begin(), controls_.end(),
                               [&](const Control& c) { return c.spec.id == id; });
  if (it == controls_.end() || it->spec.kind != ControlKind::toggle_button) return false;
  return SendMessageW(it->window, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Win32MainWindow::set_title(std::string_view title) {
  if (window_ != nullptr) SetWindowTextW(window_, widen(title).c_str());
}

// Only marks the area: painting waits for WM_PAINT, so several calls are served by one paint.
void Win32MainWindow::invalidate(const Rect& area) {
  if (window_ == nullptr || area.left >= area.right || area.top >= area.bottom) return;
  const RECT rect{to_device(area.left), to_device(area.top), to_device(area.right),
                  to_device(area.bottom)};
  InvalidateRect(window_, &rect, FALSE);
}

// A negative `dx` moves the picture left. With an area 800 wide and a `dx` of -10, the pixels move
// and only the 10 columns on the right are composed anew.
void Win32MainWindow::scroll(const Rect& area, int dx) {
  if (window_ == nullptr) return;
  if (dpi_ != 96) {
    // Whole layout columns are no whole device columns at every scale: paint it all again.
    invalidate(area);
    return;
  }
  // Windows moves the pixels, and the parts waiting for a paint, and invalidates what comes in.
  const RECT rect{area.left, area.top, area.right, area.bottom};
  // The area is given as the clip too, so no moved pixel lands outside it.
  ScrollWindowEx(window_, dx, 0, &rect, &rect, nullptr, nullptr, SW_INVALIDATE);
}

void Win32MainWindow::capture_mouse() {
  if (window_ != nullptr) SetCapture(window_);
}

void Win32MainWindow::release_mouse() {
  // Only the window's own capture is released; a button being pressed keeps its own.
  if (GetCapture() == window_) ReleaseCapture();
}

void Win32MainWindow::set_cursor(CursorShape shape) {
  cursor_ = shape;
  POINT at{};
  GetCursorPos(&at);
  // Windows sends WM_SETCURSOR only when the mouse moves, and not at all during a capture, so the
  // new shape is set at once if the pointer is the window's concern.
  if (GetCapture() == window_ || WindowFromPoint(at) == window_) SetCursor(system_cursor(shape));
}

void Win32MainWindow::edit_in_place(const Rect& area, std::string_view text) {
  // An edit still open is ended as rejected; its report comes later, by message.
  end_edit_in_place(false);
  if (window_ == nullptr) return;
  // Kept in layout pixels for place_in_place_box, which gives the box its size now and after a
  // change of DPI.
  in_place_area_ = area;
  in_place_ = CreateWindowExW(0, L"EDIT", widen(text).c_str(),
                              WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | ES_LEFT, 0, 0, 0,
                              0, window_, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (in_place_ == nullptr) return;
  // Installed before the box gets the focus, so that no key or loss of focus goes past
  // in_place_proc.
  SetWindowSubclass(in_place_, &Win32MainWindow::in_place_proc, 1,
                    reinterpret_cast<DWORD_PTR>(this));
  place_in_place_box();
  SendMessageW(in_place_, EM_SETSEL, 0, -1);
  SetFocus(in_place_);
}

void Win32MainWindow::end_edit_in_place(bool accepted) {
  if (in_place_ == nullptr) return;
  // Cleared before anything else: hiding the box and moving the focus send it WM_KILLFOCUS, which
  // would otherwise lead back here and end the edit twice.
  const HWND box = std::exchange(in_place_, nullptr);
  const std::string text = narrow(window_text(box));
  // The box may be ending inside one of its own messages: it goes once they have returned, and
  // the shell hears of it after the event being handled.
  const bool had_focus = GetFocus() == box;
  ShowWindow(box, SW_HIDE);
  // If the focus has already gone to another control, it stays there.
  if (had_focus) SetFocus(window_);
  ended_edits_.push_back({box, accepted, text});
  PostMessageW(window_, kEditInPlaceEnded, 0, 0);
}

void Win32MainWindow::finish_edits_in_place() {
  // The list is taken out first, because the shell may start or end another edit while it is told
  // of this one. One message is posted for each ended edit; if an earlier one has already reported
  // them all, the next finds nothing.
  std::vector<EndedEdit> ended = std::move(ended_edits_);
  ended_edits_.clear();
  for (const EndedEdit& edit : ended) {
    DestroyWindow(edit.box);
    if (events_ != nullptr) events_->on_edit_in_place_done(edit.accepted, edit.text);
  }
}

// With the focus on the window itself no edit box holds it, so Space, Delete and the arrows reach
// the window's keys again.
void Win32MainWindow::focus_views() { SetFocus(window_); }

// Asks for one tick after the given time. Outside a tick, a request for 30 ms leaves a timer of 10
// ms running, while a request for 10 ms replaces one of 30.
void Win32MainWindow::start_tick(int milliseconds) {
  tick_rearmed_ = true;
  if (window_ == nullptr) return;
  // The repeating timer already has this interval; the flag above is enough to keep it from being
  // stopped.
  if (in_tick_ && tick_active_ && tick_interval_ == milliseconds) return;
  // Outside a tick, a tick due as soon stays due: a stream of events does not hold it off.
  if (!in_tick_ && tick_active_ && tick_interval_ <= milliseconds) return;
  SetTimer(window_, kTickTimer, static_cast<UINT>(std::max(milliseconds, 1)), nullptr);
  tick_active_ = true;
  tick_interval_ = milliseconds;
}

void Win32MainWindow::set_scroll_bar(const ScrollBarState& state) {
  if (scroll_bar_ == nullptr) return;
  // A position that leaves the bar as it was costs no repaint (while 追踪 follows the cursor the
  // position moves some thirty times a second).
  if (state == scroll_state_) return;
  scroll_state_ = state;
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = state.minimum;
  info.nMax = state.maximum;
  // The field is unsigned, so a negative page would become a huge one.
  info.nPage = static_cast<UINT>(std::max(state.page, 0));
  info.nPos = state.position;
  SetScrollInfo(scroll_bar_, SB_CTL, &info, TRUE);
}

// Takes the same path as the close button, so the shell can refuse. As the message is sent, the
// decision has been made when this returns.
void Win32MainWindow::request_close() {
  if (window_ != nullptr) SendMessageW(window_, WM_CLOSE, 0, 0);
}

}  // namespace tavlenor::platform::win32
