// Drives tavlenor.exe, in a process of its own, through its real window as a user would: the
// window and its controls where the layout puts them, 打开WAVE with the file dialog answered,
// 自动, 自动分割, 填入歌词… with the lyrics typed into its box, a picture of the window, 输出VSQ
// with the save dialog answered, and closing with the unsaved-changes question answered 不保存.
// Usage: tavlenor_win32_journey PROGRAM.exe WAVE.wav LYRICS.txt OUT.vsq SHOT.bmp
//        tavlenor_win32_journey --close NAME
// The second form waits for a main window whose title names NAME (a project the system opened in
// the program), prints the title and closes the window. Prints each step; exit status 0 when
// every step did what it should.

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/screen_capture.h"
#include "platform/win32/win32_dialogs.h"
#include "platform/win32/win32_strings.h"
#include "platform/win32/win32_window.h"
#include "ui/ids.h"
#include "ui/layout.h"

namespace {

using namespace std::chrono_literals;
using tavlenor::platform::win32::narrow;
using tavlenor::platform::win32::widen;
using tavlenor::platform::win32::window_text;
namespace ui = tavlenor::ui;

// A generous bound on any one wait, so that a hung program fails the run instead of stalling it.
constexpr auto kPatience = 120s;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "journey: FAILED: %s\n", what.c_str());
  std::fflush(stderr);
  std::exit(1);
}

void step(const std::string& what) {
  std::printf("journey: %s\n", what.c_str());
  std::fflush(stdout);
}

std::wstring class_of(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  return name;
}

// The visible top-level windows of process `pid`.
std::vector<HWND> windows_of(DWORD pid) {
  struct Search {
    DWORD pid;
    std::vector<HWND> found;
  } search{pid, {}};
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == s->pid && IsWindowVisible(window)) s->found.push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND wait_for(const std::string& what, const std::function<HWND()>& find) {
  const auto until = std::chrono::steady_clock::now() + kPatience;
  while (std::chrono::steady_clock::now() < until) {
    if (HWND found = find()) return found;
    std::this_thread::sleep_for(50ms);
  }
  fail("no " + what + " within " + std::to_string(kPatience.count()) + " s");
}

// The program's box (a dialog class window other than the main window), if one is shown.
HWND box_of(DWORD pid, HWND main) {
  for (HWND window : windows_of(pid)) {
    if (window != main && class_of(window) == L"#32770") return window;
  }
  return nullptr;
}

// The text of a control of another process (GetWindowText reads only captions across processes).
std::string control_text(HWND control) {
  wchar_t text[512] = {};
  SendMessageW(control, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text));
  return narrow(text);
}

// All the texts of a box's children, for saying what a box said.
std::string texts_of(HWND box) {
  std::string all;
  EnumChildWindows(
      box,
      [](HWND child, LPARAM data) -> BOOL {
        const std::wstring text = window_text(child);
        if (!text.empty()) *reinterpret_cast<std::string*>(data) += "[" + narrow(text) + "]";
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&all));
  return all;
}

// Waits until the program has finished what the last command started: `done` holds, the main
// window is enabled and no box shown, for half a second on end. A message box on the way fails
// the run.
void wait_until_done(
    DWORD pid, HWND main, const std::string& what,
    const std::function<bool()>& done = [] { return true; }) {
  // A message sent to the window is answered once what was posted before it has been handled,
  // or once a box of the command's runs its own loop.
  SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_NORMAL, 120000, nullptr);
  const auto until = std::chrono::steady_clock::now() + kPatience;
  auto quiet_since = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() < until) {
    const HWND box = box_of(pid, main);
    if (box != nullptr && GetDlgItem(box, 0xFFFF) != nullptr && GetDlgItem(box, IDOK) != nullptr &&
        GetDlgItem(box, tavlenor::platform::win32::kTextInputEdit) == nullptr &&
        window_text(box) != L"") {
      // A message box: a static text (id 0xFFFF) and an OK button.
      fail(what + " showed a message: " + narrow(window_text(box)) + " " + texts_of(box));
    }
    // The program's thread answers once it is idle (or inside a box's own loop).
    if (box == nullptr) SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_NORMAL, 120000, nullptr);
    if (box != nullptr || box_of(pid, main) != nullptr || !IsWindowEnabled(main) || !done()) {
      quiet_since = std::chrono::steady_clock::now();
    } else if (std::chrono::steady_clock::now() - quiet_since > 500ms) {
      return;
    }
    std::this_thread::sleep_for(50ms);
  }
  fail(what + " did not finish within " + std::to_string(kPatience.count()) + " s");
}

// Answers the file dialog the program shows with `path`.
void answer_file_dialog(DWORD pid, HWND main, const std::string& path) {
  const HWND dialog = wait_for("file dialog", [&] {
    const HWND box = box_of(pid, main);
    // The file name box: a combo box (cmb13) in the Explorer-style dialog, else an edit (edt1).
    return box != nullptr &&
                   (GetDlgItem(box, 0x47C) != nullptr || GetDlgItem(box, 0x480) != nullptr)
               ? box
               : nullptr;
  });
  step("  the file dialog \"" + narrow(window_text(dialog)) + "\" gets " + path);
  HWND name = GetDlgItem(dialog, 0x47C);
  if (name == nullptr) name = GetDlgItem(dialog, 0x480);
  SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(widen(path).c_str()));
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
  wait_for("end of the file dialog",
           [&]() -> HWND { return IsWindow(dialog) && IsWindowVisible(dialog) ? nullptr : main; });
}

void check_controls(HWND main) {
  const int dpi = static_cast<int>(GetDpiForWindow(main));
  const auto scaled = [&](int v) { return MulDiv(v, dpi, 96); };
  RECT client{};
  GetClientRect(main, &client);
  const auto& layout = ui::main_window_layout();
  if (client.right != scaled(layout.client_width) ||
      client.bottom != scaled(layout.client_height)) {
    fail("the client area is " + std::to_string(client.right) + " x " +
         std::to_string(client.bottom));
  }
  for (const auto& spec : layout.controls) {
    const HWND control = GetDlgItem(main, spec.id);
    if (control == nullptr) fail("no control " + std::to_string(spec.id));
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(HWND_DESKTOP, main, reinterpret_cast<POINT*>(&r), 2);
    const RECT expected{scaled(spec.x), scaled(spec.y), scaled(spec.x + spec.width),
                        scaled(spec.y + spec.height)};
    if (!EqualRect(&r, &expected)) {
      fail("control " + std::to_string(spec.id) + " at " + std::to_string(r.left) + "," +
           std::to_string(r.top) + " " + std::to_string(r.right - r.left) + " x " +
           std::to_string(r.bottom - r.top));
    }
    const std::wstring kind = class_of(control);
    const bool right_kind = spec.kind == tavlenor::platform::ControlKind::scroll_bar
                                ? _wcsicmp(kind.c_str(), L"ScrollBar") == 0
                            : spec.kind == tavlenor::platform::ControlKind::edit_box
                                ? _wcsicmp(kind.c_str(), L"Edit") == 0
                                : _wcsicmp(kind.c_str(), L"Button") == 0;
    if (!right_kind) fail("control " + std::to_string(spec.id) + " is a " + narrow(kind));
    if (IsWindowEnabled(control))
      fail("control " + std::to_string(spec.id) + " enabled before a document");
    if (narrow(window_text(control)) != spec.text) {
      fail("control " + std::to_string(spec.id) + " says " + narrow(window_text(control)));
    }
  }
  step("the window: " + std::to_string(client.right) + " x " + std::to_string(client.bottom) +
       ", " + std::to_string(layout.controls.size()) + " controls at the layout's positions");
}

void command(HWND main, int id) { PostMessageW(main, WM_COMMAND, MAKEWPARAM(id, 0), 0); }

std::string read_file(const std::wstring& path) {
  std::string text;
  std::FILE* in = _wfopen(path.c_str(), L"rb");
  if (in == nullptr) fail("cannot read " + narrow(path));
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), in)) > 0;) text.append(buffer, n);
  std::fclose(in);
  return text;
}

// Waits for a main window whose title holds `name`, then closes it (its project unchanged, the
// program asks nothing) and waits for it to go.
int close_opened(const std::wstring& name) {
  const HWND main = wait_for("main window showing " + narrow(name), []() -> HWND {
    return FindWindowW(tavlenor::platform::win32::kMainWindowClass, nullptr);
  });
  wait_for("the title naming " + narrow(name), [&]() -> HWND {
    return window_text(main).find(name) != std::wstring::npos ? main : nullptr;
  });
  step("opened: \"" + narrow(window_text(main)) + "\"");
  PostMessageW(main, WM_CLOSE, 0, 0);
  wait_for("end of the program", [&]() -> HWND { return IsWindow(main) ? nullptr : main; });
  step("closed");
  return 0;
}

}  // namespace

int main() {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argc == 3 && std::wstring(argv[1]) == L"--close") return close_opened(argv[2]);
  if (argc != 6) {
    std::fprintf(stderr,
                 "usage: tavlenor_win32_journey PROGRAM.exe WAVE LYRICS OUT.vsq SHOT.bmp\n");
    return 2;
  }
  const std::wstring program = argv[1];
  const std::string wave = narrow(argv[2]);
  const std::string lyrics = read_file(argv[3]);
  const std::string vsq = narrow(argv[4]);
  const std::string shot = narrow(argv[5]);
  DeleteFileW(argv[4]);

  std::wstring command_line = L"\"" + program + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &process)) {
    fail("cannot start " + narrow(program));
  }
  const DWORD pid = process.dwProcessId;
  const HWND main = wait_for("main window", [&]() -> HWND {
    for (HWND window : windows_of(pid)) {
      if (class_of(window) == tavlenor::platform::win32::kMainWindowClass) return window;
    }
    return nullptr;
  });
  step("started: \"" + narrow(window_text(main)) + "\"");
  check_controls(main);

  step("打开WAVE");
  command(main, ui::IDM_OPEN_WAVE);
  answer_file_dialog(pid, main, wave);
  wait_until_done(pid, main, "opening the recording",
                  [&] { return IsWindowEnabled(GetDlgItem(main, ui::IDC_AUTO)) != 0; });
  step("  opened: \"" + narrow(window_text(main)) + "\"");

  step("自动");
  // The content changed: the title marks it unsaved.
  const auto modified = [&] { return window_text(main).ends_with(L"*"); };
  PostMessageW(GetDlgItem(main, ui::IDC_AUTO), BM_CLICK, 0, 0);
  wait_until_done(pid, main, "自动", modified);
  step("  limits " + control_text(GetDlgItem(main, ui::IDC_MIN_F0)) + " .. " +
       control_text(GetDlgItem(main, ui::IDC_MAX_F0)) + " Hz: \"" + narrow(window_text(main)) +
       "\"");

  step("自动分割");
  command(main, ui::IDM_AUTO_SEGMENT);
  wait_until_done(pid, main, "自动分割");
  step("  \"" + narrow(window_text(main)) + "\"");

  step("填入歌词…");
  command(main, ui::IDM_FILL_LYRICS);
  const HWND input = wait_for("text input box", [&]() -> HWND {
    const HWND box = box_of(pid, main);
    return box != nullptr && GetDlgItem(box, tavlenor::platform::win32::kTextInputEdit) ? box
                                                                                        : nullptr;
  });
  const std::wstring typed = tavlenor::platform::win32::to_edit_lines(widen(lyrics));
  SendMessageW(GetDlgItem(input, tavlenor::platform::win32::kTextInputEdit), WM_SETTEXT, 0,
               reinterpret_cast<LPARAM>(typed.c_str()));
  PostMessageW(input, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(input, IDOK)));
  wait_until_done(pid, main, "填入歌词…");
  step("  \"" + narrow(window_text(main)) + "\"");

  // The picture shows the views with the syllables the steps made.
  SetForegroundWindow(main);
  RedrawWindow(main, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  std::this_thread::sleep_for(700ms);
  if (!tavlenor::platform::win32::write_bmp(tavlenor::platform::win32::grab_client(main), shot)) {
    fail("cannot write " + shot);
  }
  step("screenshot: " + shot);

  step("输出VSQ");
  command(main, ui::IDM_EXPORT_VSQ);
  answer_file_dialog(pid, main, vsq);
  wait_until_done(pid, main, "输出VSQ",
                  [&] { return GetFileAttributesW(argv[4]) != INVALID_FILE_ATTRIBUTES; });
  step("  wrote " + vsq);

  step("closing");
  PostMessageW(main, WM_CLOSE, 0, 0);
  const HWND question = wait_for("unsaved-changes question", [&]() -> HWND {
    const HWND box = box_of(pid, main);
    return box != nullptr && GetDlgItem(box, IDNO) != nullptr ? box : nullptr;
  });
  const std::string buttons = narrow(window_text(GetDlgItem(question, IDYES))) + "/" +
                              narrow(window_text(GetDlgItem(question, IDNO))) + "/" +
                              narrow(window_text(GetDlgItem(question, IDCANCEL)));
  step("  asked: " + texts_of(question) + " " + buttons);
  if (buttons != "保存/不保存/取消") fail("the question's buttons are " + buttons);
  PostMessageW(question, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(question, IDNO)));
  if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0)
    fail("the program did not end");
  DWORD status = 1;
  GetExitCodeProcess(process.hProcess, &status);
  if (status != 0) fail("the program ended with status " + std::to_string(status));
  step("ended with status 0");
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  LocalFree(argv);
  return 0;
}
