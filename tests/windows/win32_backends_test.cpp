// The Win32 backends under wine with a display: the main window built from the layout, what it
// reports, its painting; the dialogs answered as a user would; the progress box; the label font
// over every text the program shows; the sound with its silent stand-in; the state folder.

#include <windows.h>
// After windows.h, whose types they use.
#include <commctrl.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/state_folder.h"
#include "platform/win32/gdi_text.h"
#include "platform/win32/screen_capture.h"
#include "platform/win32/sound_system_win32.h"
#include "platform/win32/waveout_sound.h"
#include "platform/win32/win32_dialogs.h"
#include "platform/win32/win32_progress_box.h"
#include "platform/win32/win32_strings.h"
#include "platform/win32/win32_window.h"
#include "support/shown_texts.h"
#include "ui/ids.h"
#include "ui/layout.h"

namespace tavlenor::platform::win32 {
namespace {

using namespace std::chrono_literals;

// Handles what is pending for the windows of this thread.
void pump() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

struct Recorded {
  std::vector<int> commands;
  std::vector<POINT> moves;
  int downs = 0, ups = 0;
  std::vector<int> double_clicks;  // the presses seen when each was reported
  std::vector<std::pair<bool, std::string>> edits_in_place;
  std::vector<std::pair<int, bool>> wheels;
  std::vector<ScrollRequest> scrolls;
  std::vector<Rect> paints;
  std::vector<std::vector<std::string>> drops;
  int close_requests = 0;
  std::vector<std::vector<int>> sizes;  // width, height, scale of each report
  size_t paints_before_size = 0;
};

class RecordingEvents final : public WindowEvents {
 public:
  Recorded seen;
  bool allow_close = false;
  Rgb paint_colour{10, 200, 30};

  void on_resize(int width, int height, int scale) override {
    seen.sizes.push_back({width, height, scale});
    seen.paints_before_size = seen.paints.size();
  }
  void on_command(int id) override { seen.commands.push_back(id); }
  void on_mouse_move(int x, int y) override { seen.moves.push_back({x, y}); }
  void on_button_down() override { ++seen.downs; }
  void on_button_up() override { ++seen.ups; }
  void on_double_click() override { seen.double_clicks.push_back(seen.downs); }
  void on_edit_in_place_done(bool accepted, const std::string& text) override {
    seen.edits_in_place.push_back({accepted, text});
  }
  void on_hscroll(ScrollRequest request, int) override { seen.scrolls.push_back(request); }
  void on_tick() override {}
  void on_paint(Raster& client, const Rect& area) override {
    seen.paints.push_back(area);
    client.fill_rect(area.left, area.top, area.right, area.bottom, paint_colour);
  }
  bool on_close_request() override {
    ++seen.close_requests;
    return allow_close;
  }
  void on_drop_files(const std::vector<std::string>& paths) override {
    seen.drops.push_back(paths);
  }
  void on_wheel(int notches, bool ctrl) override { seen.wheels.push_back({notches, ctrl}); }
};

class Win32WindowTest : public ::testing::Test {
 protected:
  Win32WindowTest() : window(ui::main_window_layout()) {
    // The pointer off the window: only the test's own mouse messages reach it.
    SetCursorPos(0, 0);
    window.set_events(&events);
    window.show_centred();
    SetForegroundWindow(window.handle());
    pump();
  }

  LPARAM client_point(int x, int y) const { return MAKELPARAM(x, y); }
  LPARAM screen_point(int x, int y) const {
    POINT at{x, y};
    ClientToScreen(window.handle(), &at);
    return MAKELPARAM(at.x, at.y);
  }

  RecordingEvents events;
  Win32MainWindow window;
};

TEST_F(Win32WindowTest, ControlsStandWhereTheLayoutPutsThem) {
  ASSERT_EQ(window.dpi(), 96) << "the tests take the layout's pixels as the screen's";
  RECT client{};
  GetClientRect(window.handle(), &client);
  const auto& layout = ui::main_window_layout();
  EXPECT_EQ(client.right, layout.client_width);
  EXPECT_EQ(client.bottom, layout.client_height);
  for (const ControlSpec& spec : layout.controls) {
    SCOPED_TRACE(spec.id);
    const HWND control = GetDlgItem(window.handle(), spec.id);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control, window.control(spec.id));
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(HWND_DESKTOP, window.handle(), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, spec.x);
    EXPECT_EQ(r.top, spec.y);
    EXPECT_EQ(r.right - r.left, spec.width);
    EXPECT_EQ(r.bottom - r.top, spec.height);
    EXPECT_FALSE(IsWindowEnabled(control)) << "all controls start disabled";
    EXPECT_EQ(window.control_text(spec.id), spec.text);
    wchar_t kind[32] = {};
    GetClassNameW(control, kind, 32);
    const wchar_t* expected = spec.kind == ControlKind::scroll_bar ? L"ScrollBar"
                              : spec.kind == ControlKind::edit_box ? L"Edit"
                                                                   : L"Button";
    EXPECT_EQ(_wcsicmp(kind, expected), 0) << narrow(kind);
    if (spec.kind == ControlKind::toggle_button) {
      EXPECT_EQ(GetWindowLongW(control, GWL_STYLE) & (BS_PUSHLIKE | BS_AUTOCHECKBOX),
                BS_PUSHLIKE | BS_AUTOCHECKBOX);
    }
  }
  // A fixed frame: no sizing border, no maximise box.
  const LONG style = GetWindowLongW(window.handle(), GWL_STYLE);
  EXPECT_EQ(style & (WS_THICKFRAME | WS_MAXIMIZEBOX), 0);
  EXPECT_NE(style & WS_MINIMIZEBOX, 0);
}

std::vector<std::wstring> menu_texts(HMENU menu) {
  std::vector<std::wstring> texts;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    wchar_t text[128] = {};
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_FTYPE | MIIM_STRING;
    info.dwTypeData = text;
    info.cch = 128;
    GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
    texts.push_back((info.fType & MFT_SEPARATOR) ? L"-" : std::wstring(text));
  }
  return texts;
}

TEST_F(Win32WindowTest, TheMenuIsTheLayoutsWithItsShortcutsAndHiddenItemsLeftOut) {
  const HMENU bar = GetMenu(window.handle());
  std::vector<std::wstring> popups;
  for (const MenuPopupSpec& popup : ui::main_window_layout().menu)
    popups.push_back(widen(popup.text));
  EXPECT_EQ(menu_texts(bar), popups);
  EXPECT_EQ(menu_texts(bar).front(), L"文件(&F)");
  const HMENU file = GetSubMenu(bar, 0);
  for (int id = ui::IDM_RECENT_FIRST; id <= ui::IDM_RECENT_LAST; ++id)
    window.show_menu_item(id, false);
  // The layout's items with their shortcuts; the separators around the hidden recent files draw
  // as one, and none starts or ends the menu.
  const std::vector<std::wstring> shown = menu_texts(file);
  std::vector<std::wstring> expected;
  for (const MenuItemSpec& item : ui::main_window_layout().menu[0].items) {
    if (item.id >= ui::IDM_RECENT_FIRST && item.id <= ui::IDM_RECENT_LAST) continue;
    if (item.id == 0) {
      if (!expected.empty() && expected.back() != L"-") expected.push_back(L"-");
      continue;
    }
    expected.push_back(widen(item.text) +
                       (item.shortcut.empty() ? L"" : L"\t" + shortcut_label(item.shortcut)));
  }
  if (!expected.empty() && expected.back() == L"-") expected.pop_back();
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(shown.front(), L"打开(&O)\tCtrl+O");
  EXPECT_EQ(shown.back(), L"退出(&X)\tCtrl+Q");
  window.set_menu_item_text(ui::IDM_RECENT_FIRST, "&1 曲.tvl");
  window.show_menu_item(ui::IDM_RECENT_FIRST, true);
  const std::vector<std::wstring> with_recent = menu_texts(file);
  EXPECT_EQ(with_recent.size(), shown.size() + 2) << "the item and a separator of its own";
  EXPECT_NE(std::find(with_recent.begin(), with_recent.end(), L"&1 曲.tvl"), with_recent.end());
  window.enable_menu_item(ui::IDM_SAVE, false);
  EXPECT_NE(GetMenuState(file, ui::IDM_SAVE, MF_BYCOMMAND) & MF_GRAYED, 0u);
  // A rebuilt menu keeps the item's state.
  window.show_menu_item(ui::IDM_RECENT_FIRST, false);
  EXPECT_NE(GetMenuState(file, ui::IDM_SAVE, MF_BYCOMMAND) & MF_GRAYED, 0u);
  window.enable_menu_item(ui::IDM_SAVE, true);
  EXPECT_EQ(GetMenuState(file, ui::IDM_SAVE, MF_BYCOMMAND) & MF_GRAYED, 0u);
  SendMessageW(window.handle(), WM_COMMAND, MAKEWPARAM(ui::IDM_OPEN, 0), 0);
  EXPECT_EQ(events.seen.commands, std::vector<int>{ui::IDM_OPEN});
}

TEST_F(Win32WindowTest, ControlsReportTheirCommands) {
  window.enable_control(ui::IDC_PLAY, true);
  SendMessageW(window.control(ui::IDC_PLAY), BM_CLICK, 0, 0);
  // The toggle stays down after a click, and reports it.
  window.enable_control(ui::IDC_FOLLOW, true);
  SendMessageW(window.control(ui::IDC_FOLLOW), BM_CLICK, 0, 0);
  EXPECT_TRUE(window.is_checked(ui::IDC_FOLLOW));
  EXPECT_FALSE(window.is_checked(ui::IDC_PLAY));
  // An edit box reports each change of its text, and a "change" to the same text is none.
  window.set_control_text(ui::IDC_LYRIC, "か");
  window.set_control_text(ui::IDC_LYRIC, "か");
  EXPECT_EQ(window.control_text(ui::IDC_LYRIC), "か");
  EXPECT_EQ(events.seen.commands, (std::vector<int>{ui::IDC_PLAY, ui::IDC_FOLLOW, ui::IDC_LYRIC}));
  window.set_control_text(ui::IDC_PLAY, "暂停");
  EXPECT_EQ(window.control_text(ui::IDC_PLAY), "暂停");
  EXPECT_EQ(window.control_text(9999), "");
}

TEST_F(Win32WindowTest, MouseAndWheelReachTheShellInLayoutPixels) {
  const HWND w = window.handle();
  events.seen.moves.clear();
  SendMessageW(w, WM_MOUSEMOVE, 0, client_point(100, 120));
  // A press elsewhere than the last move is reported as a move there first.
  SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, client_point(101, 120));
  SendMessageW(w, WM_LBUTTONUP, 0, client_point(101, 120));
  ASSERT_EQ(events.seen.moves.size(), 2u);
  EXPECT_EQ(events.seen.moves[1].x, 101);
  EXPECT_EQ(events.seen.downs, 1);
  EXPECT_EQ(events.seen.ups, 1);
  // Half notches add up; a turn towards the user goes to later times; Ctrl zooms.
  SendMessageW(w, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-60)), screen_point(200, 100));
  EXPECT_TRUE(events.seen.wheels.empty());
  SendMessageW(w, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-60)), screen_point(200, 100));
  SendMessageW(w, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, 240), screen_point(200, 100));
  SendMessageW(w, WM_MOUSEHWHEEL, MAKEWPARAM(0, 120), screen_point(200, 100));
  EXPECT_EQ(events.seen.wheels,
            (std::vector<std::pair<int, bool>>{{1, false}, {-2, true}, {1, false}}));
}

// The window keeps the layout's size and stretches the image to its DPI itself: the shell hears
// of that size at a scale of 1, before the first paint.
TEST_F(Win32WindowTest, TheShellHearsTheLayoutsSizeBeforeTheFirstPaintAndControlsMove) {
  const WindowLayout& layout = ui::main_window_layout();
  EXPECT_EQ(events.seen.sizes,
            (std::vector<std::vector<int>>{{layout.client_width, layout.client_height, 1}}));
  EXPECT_EQ(events.seen.paints_before_size, 0u);
  window.place_control(ui::IDC_PLAY, {300, 190, 360, 215});
  RECT r{};
  GetWindowRect(window.control(ui::IDC_PLAY), &r);
  MapWindowPoints(nullptr, window.handle(), reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}),
            (std::vector<LONG>{300, 190, 360, 215}));
}

TEST_F(Win32WindowTest, ADoubleClickIsASecondPressThenTheDoubleClick) {
  const HWND w = window.handle();
  for (const UINT message : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}) {
    SendMessageW(w, message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, client_point(120, 330));
  }
  EXPECT_EQ(events.seen.downs, 2);
  EXPECT_EQ(events.seen.ups, 2);
  EXPECT_EQ(events.seen.double_clicks, std::vector<int>{2});
  EXPECT_EQ(events.seen.moves.back().x, 120);
}

TEST_F(Win32WindowTest, TheCursorTakesTheShapeAsked) {
  const HWND w = window.handle();
  for (const auto& [shape, cursor] :
       {std::pair{CursorShape::size_ns, IDC_SIZENS}, std::pair{CursorShape::size_we, IDC_SIZEWE},
        std::pair{CursorShape::arrow, IDC_ARROW}}) {
    window.set_cursor(shape);
    SendMessageW(w, WM_SETCURSOR, reinterpret_cast<WPARAM>(w), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, cursor));
  }
}

// Return and Escape reach the box as the program's message loop hands them on.
void press_in(Win32MainWindow& window, HWND box, WPARAM key) {
  MSG m{box, WM_KEYDOWN, key, 0, 0, {}};
  if (!window.translate_message(m)) DispatchMessageW(&m);
}

TEST_F(Win32WindowTest, AnEditInPlaceEndsWithTheTextOnceTheEventThatEndedItIsHandled) {
  window.enable_control(ui::IDC_LYRIC, true);
  struct Case {
    const char* how;
    std::function<void(HWND box)> end;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"Return", [&](HWND box) { press_in(window, box, VK_RETURN); }, true},
      {"Escape", [&](HWND box) { press_in(window, box, VK_ESCAPE); }, false},
      {"the focus elsewhere", [&](HWND) { SetFocus(window.control(ui::IDC_LYRIC)); }, true},
      {"another edit",
       [&](HWND) {
         window.edit_in_place({10, 10, 60, 30}, "い");
       },
       false},
  };
  for (const Case& c : cases) {
    SetFocus(window.handle());
    events.seen.edits_in_place.clear();
    window.edit_in_place({100, 320, 180, 340}, "あ");
    const HWND box = GetFocus();
    ASSERT_NE(box, window.handle()) << c.how;
    ASSERT_TRUE(IsChild(window.handle(), box)) << c.how;
    RECT r{};
    GetWindowRect(box, &r);
    MapWindowPoints(nullptr, window.handle(), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}),
              (std::vector<LONG>{100, 320, 180, 340}))
        << c.how;
    DWORD from = 1, to = 0;
    SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    EXPECT_EQ(from, 0u) << c.how;
    EXPECT_EQ(to, 1u) << c.how << ": all of the text selected";
    // The window's keys leave the box its own.
    MSG space{box, WM_KEYDOWN, VK_SPACE, 0, 0, {}};
    EXPECT_FALSE(window.translate_message(space)) << c.how;
    SendMessageW(box, WM_CHAR, L'か', 0);
    c.end(box);
    EXPECT_TRUE(events.seen.edits_in_place.empty()) << c.how;
    pump();
    EXPECT_EQ(events.seen.edits_in_place,
              (std::vector<std::pair<bool, std::string>>{{c.accepted, "か"}}))
        << c.how;
    EXPECT_FALSE(IsWindow(box)) << c.how;
    if (GetFocus() != window.control(ui::IDC_LYRIC) && GetFocus() != window.handle()) {
      // The edit that ended this one: it goes as Escape ends it.
      press_in(window, GetFocus(), VK_ESCAPE);
      pump();
    }
  }
  EXPECT_TRUE(events.seen.commands.empty());
}

TEST_F(Win32WindowTest, KeysGoToTheWindowUnlessAnEditBoxUsesThem) {
  const auto key = [&](UINT message, WPARAM w) {
    MSG m{GetFocus(), message, w, 0, 0, {}};
    if (m.hwnd == nullptr) m.hwnd = window.handle();
    return window.translate_message(m);
  };
  SetFocus(window.handle());
  EXPECT_TRUE(key(WM_KEYDOWN, VK_SPACE));
  EXPECT_TRUE(key(WM_CHAR, L'+'));
  EXPECT_TRUE(key(WM_KEYDOWN, VK_NEXT));
  EXPECT_FALSE(key(WM_KEYDOWN, VK_RETURN)) << "Return belongs to the lyric box alone";
  window.enable_control(ui::IDC_LYRIC, true);
  SetFocus(window.control(ui::IDC_LYRIC));
  ASSERT_EQ(GetFocus(), window.control(ui::IDC_LYRIC));
  EXPECT_FALSE(key(WM_KEYDOWN, VK_SPACE));
  EXPECT_FALSE(key(WM_CHAR, L'+'));
  EXPECT_FALSE(key(WM_KEYDOWN, VK_LEFT));
  EXPECT_TRUE(key(WM_KEYDOWN, VK_NEXT)) << "an edit box has no use for PgDown";
  EXPECT_TRUE(key(WM_KEYDOWN, VK_RETURN));
  EXPECT_EQ(events.seen.commands,
            (std::vector<int>{ui::IDK_PLAY_STOP, ui::IDC_ZOOM_IN, ui::IDK_PAGE_RIGHT,
                              ui::IDK_PAGE_RIGHT, ui::IDC_REGISTER}));
}

TEST_F(Win32WindowTest, TheScrollBarTakesTheProportionalModelAndReportsRequests) {
  window.enable_control(ui::IDC_SCROLL, true);
  window.set_scroll_bar({0, 999, 100, 250});
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_ALL;
  GetScrollInfo(window.control(ui::IDC_SCROLL), SB_CTL, &info);
  EXPECT_EQ(info.nMin, 0);
  EXPECT_EQ(info.nMax, 999);
  EXPECT_EQ(info.nPage, 100u);
  EXPECT_EQ(info.nPos, 250);
  const LPARAM bar = reinterpret_cast<LPARAM>(window.control(ui::IDC_SCROLL));
  for (WORD code : {SB_LINERIGHT, SB_PAGELEFT, SB_LEFT, SB_ENDSCROLL}) {
    SendMessageW(window.handle(), WM_HSCROLL, MAKEWPARAM(code, 0), bar);
  }
  EXPECT_EQ(events.seen.scrolls,
            (std::vector<ScrollRequest>{ScrollRequest::line_right, ScrollRequest::page_left,
                                        ScrollRequest::to_left, ScrollRequest::end_scroll}));
}

TEST_F(Win32WindowTest, PaintingShowsWhatTheShellComposed) {
  events.seen.paints.clear();
  window.invalidate({40, 300, 140, 340});
  UpdateWindow(window.handle());
  ASSERT_FALSE(events.seen.paints.empty());
  const Rect& area = events.seen.paints.back();
  EXPECT_LE(area.left, 40);
  EXPECT_GE(area.right, 140);
  std::this_thread::sleep_for(200ms);
  const Raster screen = grab_client(window.handle());
  EXPECT_EQ(screen.pixel(41, 301), events.paint_colour);
  EXPECT_EQ(screen.pixel(139, 339), events.paint_colour);
  EXPECT_EQ(window.client_image().pixel(90, 320), events.paint_colour);
}

TEST_F(Win32WindowTest, DroppedFilesArriveAsUtf8PathsOnceTheDropHasEnded) {
  const std::wstring files =
      std::wstring(L"C:\\录音\\かえる.wav") + L'\0' + L"C:\\b.tvl" + L'\0' + L'\0';
  const size_t bytes = sizeof(DROPFILES) + files.size() * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GHND, bytes);
  auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = TRUE;
  std::copy(files.begin(), files.end(),
            reinterpret_cast<wchar_t*>(reinterpret_cast<char*>(drop) + sizeof(DROPFILES)));
  GlobalUnlock(memory);
  SendMessageW(window.handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
  EXPECT_TRUE(events.seen.drops.empty());
  pump();
  ASSERT_EQ(events.seen.drops.size(), 1u);
  EXPECT_EQ(events.seen.drops[0], (std::vector<std::string>{"C:\\录音\\かえる.wav", "C:\\b.tvl"}));
}

TEST_F(Win32WindowTest, CloseAsksTheShellAndEndsOnlyWhenItAgrees) {
  bool destroyed = false;
  window.set_on_destroyed([&] { destroyed = true; });
  window.request_close();
  EXPECT_EQ(events.seen.close_requests, 1);
  EXPECT_TRUE(IsWindow(window.handle()));
  events.allow_close = true;
  const HWND handle = window.handle();
  SendMessageW(handle, WM_CLOSE, 0, 0);
  EXPECT_EQ(events.seen.close_requests, 2);
  EXPECT_TRUE(destroyed);
  EXPECT_FALSE(IsWindow(handle));
  EXPECT_EQ(window.handle(), nullptr);
  window.set_title("no window");  // a window that is gone ignores what comes late
}

TEST(Win32Keys, KeysOfTheLayoutReadAsWindowsReportsThem) {
  struct Case {
    const char* text;
    KeyStroke stroke;
  };
  for (const Case& c :
       {Case{"Space", {VK_SPACE, 0}}, Case{"Del", {VK_DELETE, 0}}, Case{"+", {0, L'+'}},
        Case{"-", {0, L'-'}}, Case{"PgUp", {VK_PRIOR, 0}}, Case{"PgDown", {VK_NEXT, 0}},
        Case{"Return", {VK_RETURN, 0}}, Case{"Ctrl+O", {'O', 0, true}},
        Case{"Ctrl+Shift+S", {'S', 0, true, true}}, Case{"Ctrl+Q", {'Q', 0, true}},
        Case{"Hyper+X", {}}, Case{"Ctrl+Nothing", {}}}) {
    EXPECT_EQ(parse_key(c.text), c.stroke) << c.text;
  }
  EXPECT_EQ(shortcut_label("Ctrl+Y; Ctrl+Shift+Z"), L"Ctrl+Y");
  EXPECT_EQ(shortcut_label(""), L"");
}

// ---- Dialogs ----------------------------------------------------------------------------

// Answers the next box of this process with caption `caption`, from a thread of its own, as a
// user would: reads its buttons' texts and presses `button`.
class Answerer {
 public:
  Answerer(std::wstring caption, int button, std::function<void(HWND)> before = {})
      : thread_([this, caption, button, before] {
          const auto until = std::chrono::steady_clock::now() + 30s;
          while (std::chrono::steady_clock::now() < until) {
            const HWND box = FindWindowW(L"#32770", caption.c_str());
            if (box != nullptr && IsWindowVisible(box)) {
              for (int id : {IDOK, IDCANCEL, IDYES, IDNO}) {
                if (HWND b = GetDlgItem(box, id)) texts[id] = narrow(window_text(b));
              }
              if (before) before(box);
              PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                           reinterpret_cast<LPARAM>(GetDlgItem(box, button)));
              found = true;
              return;
            }
            std::this_thread::sleep_for(20ms);
          }
        }) {}
  ~Answerer() { thread_.join(); }

  std::map<int, std::string> texts;
  std::atomic<bool> found{false};

 private:
  std::thread thread_;
};

TEST(Win32Dialogs, MessageBoxesShowTheProgramsButtonsAndAnswerWhatWasPressed) {
  struct Case {
    Buttons buttons;
    int press;
    Answer answer;
    std::map<int, std::string> texts;
  };
  const std::vector<Case> cases{
      {Buttons::ok, IDOK, Answer::ok, {{IDOK, "确定"}}},
      {Buttons::ok_cancel, IDCANCEL, Answer::cancel, {{IDOK, "确定"}, {IDCANCEL, "取消"}}},
      {Buttons::ok_cancel, IDOK, Answer::ok, {{IDOK, "确定"}, {IDCANCEL, "取消"}}},
      {Buttons::save_discard_cancel,
       IDYES,
       Answer::save,
       {{IDYES, "保存"}, {IDNO, "不保存"}, {IDCANCEL, "取消"}}},
      {Buttons::save_discard_cancel,
       IDNO,
       Answer::discard,
       {{IDYES, "保存"}, {IDNO, "不保存"}, {IDCANCEL, "取消"}}},
      {Buttons::save_discard_cancel,
       IDCANCEL,
       Answer::cancel,
       {{IDYES, "保存"}, {IDNO, "不保存"}, {IDCANCEL, "取消"}}},
      {Buttons::restore_discard_later,
       IDCANCEL,
       Answer::later,
       {{IDYES, "恢复"}, {IDNO, "丢弃"}, {IDCANCEL, "以后再说"}}},
      {Buttons::restore_discard_later,
       IDYES,
       Answer::restore,
       {{IDYES, "恢复"}, {IDNO, "丢弃"}, {IDCANCEL, "以后再说"}}},
  };
  Win32Dialogs dialogs;
  for (const Case& c : cases) {
    Answerer answerer(L"Tavlenor 问题", c.press);
    const Answer answer =
        dialogs.message_box(Owner::none, "变更未保存。", "Tavlenor 问题", c.buttons);
    EXPECT_EQ(answer, c.answer);
    EXPECT_TRUE(answerer.found);
    while (!answerer.found) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(answerer.texts, c.texts);
  }
}

TEST(Win32Dialogs, TheTextInputBoxReturnsTheLinesTypedOrNothing) {
  Win32Dialogs dialogs;
  {
    Answerer answerer(L"填入歌词", IDOK, [](HWND box) {
      const HWND edit = GetDlgItem(box, kTextInputEdit);
      EXPECT_EQ(narrow(window_text(edit)), "あ\r\nい");
      EXPECT_NE(GetWindowLongW(edit, GWL_STYLE) & ES_MULTILINE, 0);
      SetWindowTextW(edit, L"かえる\r\nのうた");
    });
    EXPECT_EQ(dialogs.text_input(Owner::none, "填入歌词", "歌词:", "あ\nい"), "かえる\nのうた");
  }
  {
    Answerer answerer(L"填入歌词", IDCANCEL);
    EXPECT_EQ(dialogs.text_input(Owner::none, "填入歌词", "歌词:", ""), std::nullopt);
  }
}

TEST(Win32Dialogs, FileDialogsStartInTheRememberedFolderAndReturnUtf8Paths) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / std::filesystem::path(L"tavlenor 对话框");
  std::filesystem::create_directories(folder);
  const std::string folder_utf8 = narrow(folder.wstring());
  Win32Dialogs dialogs;
  FileDialogSpec spec;
  spec.kind = FileDialogSpec::Kind::save;
  spec.title = "VSQ输出";
  spec.filters = {{"VSQ files(*.vsq)", "*.vsq"}};
  spec.default_extension = "vsq";
  spec.initial_folder = folder_utf8;
  Answerer answerer(L"VSQ输出", IDOK, [](HWND box) {
    HWND name = GetDlgItem(box, 0x47C);
    if (name == nullptr) name = GetDlgItem(box, 0x480);
    SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"曲"));
  });
  const auto chosen = dialogs.file_dialog(Owner::none, spec);
  ASSERT_TRUE(chosen.has_value());
  // The name typed, in the folder the dialog started in, with the default extension.
  EXPECT_EQ(std::filesystem::path(widen(*chosen)), folder / L"曲.vsq");
  std::filesystem::remove_all(folder);
}

TEST(Win32Dialogs, LineEndsAndFiltersInTheSystemsForm) {
  EXPECT_EQ(to_edit_lines(L"a\nb\r\nc\n"), L"a\r\nb\r\nc\r\n");
  EXPECT_EQ(from_edit_lines(L"a\r\nb\rc\r\n"), L"a\nb\rc\n");
  EXPECT_EQ(filter_text({{"Wave files(*.wav)", "*.wav"}, {"全部", "*.*"}}),
            std::wstring(L"Wave files(*.wav)\0*.wav\0全部\0*.*\0\0", 32));
}

TEST(Win32Progress, TheBoxBlocksTheWindowUntilTheWorkEndsAndReportsCancel) {
  RecordingEvents events;
  Win32MainWindow window(ui::main_window_layout());
  window.set_events(&events);
  window.show_centred();
  Win32Progress progress;
  progress.set_main_window(window.handle());
  progress.begin("分析中", "正在计算 F0…");
  ASSERT_NE(progress.box(), nullptr);
  const HWND box = progress.box()->handle();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(narrow(window_text(box)), "分析中");
  EXPECT_EQ(narrow(window_text(GetDlgItem(box, kProgressText))), "正在计算 F0…");
  EXPECT_EQ(narrow(window_text(GetDlgItem(box, IDCANCEL))), "取消");
  EXPECT_EQ(GetWindowLongW(box, GWL_STYLE) & WS_SYSMENU, 0) << "no close button";
  EXPECT_FALSE(IsWindowEnabled(window.handle()));
  progress.advance(0.5);
  EXPECT_EQ(SendDlgItemMessageW(box, kProgressBar, PBM_GETPOS, 0, 0), ProgressBox::kBarSteps / 2);
  EXPECT_FALSE(progress.cancelled());
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  std::this_thread::sleep_for(50ms);
  progress.advance(0.6);
  EXPECT_TRUE(progress.cancelled());
  progress.end();
  EXPECT_FALSE(IsWindow(box));
  EXPECT_TRUE(IsWindowEnabled(window.handle()));
  EXPECT_FALSE(progress.cancelled());
}

// ---- Text --------------------------------------------------------------------------------

TEST(GdiText, EveryCharacterTheProgramShowsHasAGlyphInALabelFace) {
  GdiTextPainter painter;
  ASSERT_FALSE(installed_label_faces().empty()) << "no CJK face: see tools/test-windows";
  int bad_kana_rows = 0;
  const std::string text = testing::shown_texts(TAVLENOR_SOURCE_DIR, bad_kana_rows);
  EXPECT_EQ(bad_kana_rows, 0);
  std::string missing;
  const std::wstring wide = widen(text);
  for (wchar_t c : wide) {
    if (c < L' ' || IS_HIGH_SURROGATE(c) || IS_LOW_SURROGATE(c)) continue;
    const std::string one = narrow(std::wstring(1, c));
    if (!painter.covers(one) && missing.find(one) == std::string::npos) missing += one;
  }
  EXPECT_EQ(missing, "") << "faces: " << narrow(painter.faces().front());
}

TEST(GdiText, TextIsDrawnInItsColourOnTheRasterWithinItsWidth) {
  GdiTextPainter painter;
  const Rgb background{200, 200, 200}, ink{0, 0, 255};
  Raster raster(120, 30);
  raster.fill_rect(0, 0, 120, 30, background);
  const int width = painter.text_width("音节 F0");
  EXPECT_GT(width, 30);
  EXPECT_EQ(width, painter.text_width("音节") + painter.text_width(" F0"));
  painter.draw_text(raster, 10, 5, "音节 F0", ink);
  int inked = 0;
  for (int y = 0; y < raster.height(); ++y) {
    for (int x = 0; x < raster.width(); ++x) {
      const Rgb p = raster.pixel(x, y);
      // Without antialiasing a pixel is either the ink or untouched.
      EXPECT_TRUE(p == ink || p == background) << x << "," << y;
      if (p == ink) {
        ++inked;
        EXPECT_GE(x, 10);
        EXPECT_LE(x, 10 + width);
        EXPECT_GE(y, 5);
        EXPECT_LT(y, 5 + 16);
      }
    }
  }
  EXPECT_GT(inked, 40);
  EXPECT_EQ(raster.data()[0] >> 24, 0xffu) << "the raster's words stay opaque";
  // Cut off at the raster's edges, and nothing for an empty text.
  painter.draw_text(raster, 110, 25, "音节", ink);
  painter.draw_text(raster, -5, -5, "", ink);
}

// The face's 12-px period reads as a comma: a square dot of 2 x 2 on the baseline stands in its
// advance, and the digits stay as the face draws them (as on Linux).
TEST(GdiText, ThePeriodIsASquareDotOnTheBaseline) {
  GdiTextPainter painter;
  const auto ink = [&painter](std::string_view text) {
    Raster r(40, 16);
    r.fill_rect(0, 0, 40, 16, {255, 255, 255});
    painter.draw_text(r, 0, 0, text, {0, 0, 0});
    return r;
  };
  constexpr Rgb kInk{0, 0, 0};
  const Raster point = ink("1.0");
  const Raster blank = ink("1 0");
  const int cell = painter.text_width("1");
  const int base = painter.ascent();
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 40; ++x) {
      const bool dot = (x == cell + 1 || x == cell + 2) && (y == base - 2 || y == base - 1);
      EXPECT_EQ(point.pixel(x, y) == kInk, dot || blank.pixel(x, y) == kInk)
          << "column " << x << " row " << y;
    }
  }
  EXPECT_EQ(painter.text_width("1.0"), painter.text_width("1 0"));
}

// ---- Sound -------------------------------------------------------------------------------

class CountingCallback final : public SoundCallback {
 public:
  void next_block(std::span<float> samples) override {
    std::fill(samples.begin(), samples.end(), 0.25f);
    blocks.fetch_add(1);
  }
  std::atomic<int> blocks{0};
};

TEST(Win32Sound, WithoutAnOutputDeviceTheSilentDeviceTakesOverCleanly) {
  SteadyClock clock;
  int fallbacks = 0;
  _putenv_s("TAVLENOR_SOUND", "");
  auto system = make_sound_system(clock, [&] { ++fallbacks; });
  auto device = system->open_default_device();
  ASSERT_NE(device, nullptr) << "a device always opens: the system's or the silent one";
  const bool has_output = WaveOutSoundSystem().open_default_device() != nullptr;
  EXPECT_EQ(fallbacks, has_output ? 0 : 1);
  // Once only, however often the program asks.
  system->open_default_device();
  EXPECT_EQ(fallbacks, has_output ? 0 : 1);
  CountingCallback callback;
  auto output = device->open_output({22050, 1, 0}, callback);
  ASSERT_NE(output, nullptr);
  ASSERT_TRUE(output->start());
  std::this_thread::sleep_for(300ms);
  const uint64_t taken = output->frames_taken();
  output->stop();
  EXPECT_GT(taken, 22050u / 10) << "playing takes frames as time goes";
  EXPECT_GT(callback.blocks.load(), 0);
  const int after_stop = callback.blocks.load();
  std::this_thread::sleep_for(100ms);
  output->frames_taken();
  EXPECT_EQ(callback.blocks.load(), after_stop) << "no block after stop";
}

TEST(Win32Sound, TheChoiceAndTheSampleConversion) {
  EXPECT_EQ(sound_choice(nullptr), SoundChoice::automatic);
  EXPECT_EQ(sound_choice("auto"), SoundChoice::automatic);
  EXPECT_EQ(sound_choice("silent"), SoundChoice::silent);
  EXPECT_EQ(sound_choice("waveout"), SoundChoice::waveout);
  EXPECT_EQ(sound_choice("sdl"), SoundChoice::unknown);
  const float in[] = {0.0f, 1.0f, -1.0f, 2.0f, -3.0f, 0.5f, NAN};
  int16_t out[7] = {};
  floats_to_pcm16(in, out, 7);
  EXPECT_EQ(std::vector<int16_t>(out, out + 7),
            (std::vector<int16_t>{0, 32767, -32767, 32767, -32767, 16384, 0}));
  EXPECT_EQ(waveout_block_frames(44100), 1024u);
  EXPECT_EQ(waveout_block_frames(8000), 256u);
}

// ---- Folders ------------------------------------------------------------------------------

TEST(Win32Folders, StateUnderLocalAppDataAndItsLockIsExclusive) {
  const auto folder = user_state_folder();
  ASSERT_TRUE(folder.has_value());
  EXPECT_TRUE(folder->ends_with("\\tavlenor")) << *folder;
  EXPECT_EQ(*folder, intended_state_folder());
  EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(widen(*folder))));
  const std::string lock_path = *folder + "\\test-lock";
  FileLock first, second;
  ASSERT_TRUE(first.try_lock(lock_path));
  EXPECT_FALSE(second.try_lock(lock_path)) << "held by the first";
  FileLock moved = std::move(first);
  EXPECT_TRUE(moved.held());
  EXPECT_FALSE(first.held());
  moved.release();
  EXPECT_TRUE(second.try_lock(lock_path));
  second.release();
  std::filesystem::remove(std::filesystem::path(widen(lock_path)));
}

}  // namespace
}  // namespace tavlenor::platform::win32
