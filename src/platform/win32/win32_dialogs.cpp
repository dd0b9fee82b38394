/*
 * Asks the user questions through modal system boxes and turns the answers into program values.
 * Each public method of Win32Dialogs widens its UTF-8 texts, picks the owner window and blocks in
 * a system call that runs its own message loop until the box closes. A message box opens under a
 * thread-local hook that swaps its button texts at the first activation. The text input box is
 * built as a template in memory and shares one TextInput, on the caller's stack, between its
 * dialog procedure and its subclassed edit control.
 */
#include "platform/win32/win32_dialogs.h"

#include <commctrl.h>
#include <commdlg.h>

#include <array>
#include <vector>

#include "platform/win32/dialog_template.h"
#include "platform/win32/gdi_text.h"
#include "platform/win32/win32_strings.h"

namespace tavlenor::platform::win32 {
namespace {

// The texts of a message box's buttons: the system's box with its buttons renamed as it opens
// (the system's own texts follow the system's language; the program's are Chinese).
struct ButtonTexts {
  // Control id and text. A null text marks an unused slot, so a box with one or two buttons still
  // fills all three.
  std::array<std::pair<int, const wchar_t*>, 3> buttons;
  HHOOK hook = nullptr;
};
// A hook procedure is given no user pointer, so the texts reach it through this variable. It is
// per thread because the hook is set for one thread; null means that no box is waiting for its
// texts.
thread_local ButtonTexts* renaming = nullptr;

// Runs for the thread's CBT events until the first activation. By then the box's buttons exist and
// can be found by id, which is not yet so when the box itself is being created.
LRESULT CALLBACK rename_buttons(int code, WPARAM w, LPARAM l) {
  ButtonTexts* texts = renaming;
  if (texts == nullptr) return 0;
  const HHOOK hook = texts->hook;
  if (code == HCBT_ACTIVATE) {
    const auto box = reinterpret_cast<HWND>(w);
    for (const auto& [id, text] : texts->buttons) {
      if (text != nullptr) SetDlgItemTextW(box, id, text);
    }
    // Only the box being opened.
    UnhookWindowsHookEx(hook);
    // Tells show_box that the hook has already gone, so that it is not removed twice.
    renaming = nullptr;
    // Zero lets the activation go ahead; any other value would prevent it.
    return 0;
  }
  return CallNextHookEx(hook, code, w, l);
}

// Takes `texts` by value, so what the hook points to lives on this frame for the whole blocking
// call. If the hook cannot be set, the box still opens, with the system's own button texts.
int show_box(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type,
             ButtonTexts texts) {
  texts.hook = SetWindowsHookExW(WH_CBT, &rename_buttons, nullptr, GetCurrentThreadId());
  renaming = texts.hook != nullptr ? &texts : nullptr;
  // Without an owner the box still blocks the program's windows, as a modal box should.
  if (owner == nullptr) type |= MB_TASKMODAL;
  const int answer = MessageBoxW(owner, text.c_str(), caption.c_str(), type);
  // Still set only when no activation reached the hook, for example because the box could not be
  // created. The hook must not outlive `texts`.
  if (renaming == &texts) {
    UnhookWindowsHookEx(texts.hook);
    renaming = nullptr;
  }
  return answer;
}

// False for a missing path as well as for a file. The failure value has all bits set and would
// pass the directory test by itself, so it is ruled out first.
bool is_folder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// ---- The text input box -------------------------------------------------------------------

struct TextInput {
  // `text` carries the initial text in and, after OK only, the edited text out.
  std::wstring caption, label, text;
  // The edit control's original procedure, which gets all messages that text_input_edit does not
  // consume.
  WNDPROC edit_proc = nullptr;
};

// Finds its TextInput through the parent box's DWLP_USER, so that slot must be filled before this
// procedure is installed.
LRESULT CALLBACK text_input_edit(HWND edit, UINT message, WPARAM w, LPARAM l) {
  const HWND box = GetParent(edit);
  auto* input = reinterpret_cast<TextInput*>(GetWindowLongPtrW(box, DWLP_USER));
  // Return starts a new line in the text; Ctrl+Return confirms.
  if (message == WM_KEYDOWN && w == VK_RETURN && (GetKeyState(VK_CONTROL) & 0x8000) != 0) {
    // Posted, not sent: the key message returns before the box ends, and the confirmation takes
    // the same path as a click on the button.
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
    return 0;
  }
  if (message == WM_CHAR && w == L'\n') return 0;  // what Ctrl+Return types
  return CallWindowProcW(input->edit_proc, edit, message, w, l);
}

INT_PTR CALLBACK text_input_proc(HWND box, UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_INITDIALOG: {
      auto* input = reinterpret_cast<TextInput*>(l);
      SetWindowLongPtrW(box, DWLP_USER, static_cast<LONG_PTR>(l));
      const HWND edit = GetDlgItem(box, kTextInputEdit);
      SetWindowTextW(edit, to_edit_lines(input->text).c_str());
      input->edit_proc = reinterpret_cast<WNDPROC>(
          SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&text_input_edit)));
      SetFocus(edit);
      // From 0 to -1 selects the whole text, so that typing replaces it.
      SendMessageW(edit, EM_SETSEL, 0, -1);
      return FALSE;  // the focus is set
    }
    case WM_COMMAND: {
      auto* input = reinterpret_cast<TextInput*>(GetWindowLongPtrW(box, DWLP_USER));
      if (LOWORD(w) == IDOK) {
        // Read here because the edit control is destroyed by the time DialogBoxIndirectParamW
        // returns.
        input->text = from_edit_lines(window_text(GetDlgItem(box, kTextInputEdit)));
        EndDialog(box, IDOK);
        return TRUE;
      }
      if (LOWORD(w) == IDCANCEL) {
        EndDialog(box, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

}  // namespace

// The NULs count as characters of the string: "Wave" with "*.wav" gives 4 + 1 + 5 + 1 + 1 = 12. An
// empty list gives a lone NUL, and file_dialog then passes a null pointer instead.
std::wstring filter_text(const std::vector<FileFilter>& filters) {
  std::wstring out;
  for (const FileFilter& filter : filters) {
    out += widen(filter.text);
    out.push_back(L'\0');
    out += widen(filter.pattern);
    out.push_back(L'\0');
  }
  out.push_back(L'\0');
  return out;
}

// A line end that already has its "\r" is left alone: "a\nb\r\nc" becomes "a\r\nb\r\nc".
std::wstring to_edit_lines(std::wstring_view text) {
  std::wstring out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'\n' && (i == 0 || text[i - 1] != L'\r')) out.push_back(L'\r');
    out.push_back(text[i]);
  }
  return out;
}

// Drops a "\r" only directly before "\n"; one that stands alone is kept, so "a\r\nb\rc" becomes
// "a\nb\rc".
std::wstring from_edit_lines(std::wstring_view text) {
  std::wstring out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') continue;
    out.push_back(text[i]);
  }
  return out;
}

HWND Win32Dialogs::owner_window(Owner owner) const {
  return owner == Owner::main_window ? main_window_ : nullptr;
}

// MessageBoxW returns 0 on failure. Where there is a choice, that falls into the last branch,
// cancel or later, so a box that never opened neither saves nor discards anything.
Answer Win32Dialogs::message_box(Owner owner, std::string_view text, std::string_view caption,
                                 Buttons buttons) {
  const HWND parent = owner_window(owner);
  const std::wstring body = widen(text), title = widen(caption);
  switch (buttons) {
    case Buttons::save_discard_cancel: {
      // Escape and the close button stand for 取消.
      const int answer = show_box(parent, body, title, MB_YESNOCANCEL | MB_DEFBUTTON1,
                                  {{{{IDYES, L"保存"}, {IDNO, L"不保存"}, {IDCANCEL, L"取消"}}}});
      return answer == IDYES ? Answer::save : answer == IDNO ? Answer::discard : Answer::cancel;
    }
    case Buttons::restore_discard_later: {
      // Closing the box decides nothing: the work stays for the next start.
      const int answer = show_box(parent, body, title, MB_YESNOCANCEL | MB_DEFBUTTON1,
                                  {{{{IDYES, L"恢复"}, {IDNO, L"丢弃"}, {IDCANCEL, L"以后再说"}}}});
      return answer == IDYES ? Answer::restore : answer == IDNO ? Answer::discard : Answer::later;
    }
    case Buttons::ok_cancel: {
      const int answer = show_box(parent, body, title, MB_OKCANCEL | MB_DEFBUTTON1,
                                  {{{{IDOK, L"确定"}, {IDCANCEL, L"取消"}, {0, nullptr}}}});
      return answer == IDOK ? Answer::ok : Answer::cancel;
    }
    case Buttons::ok:
      show_box(parent, body, title, MB_OK, {{{{IDOK, L"确定"}, {0, nullptr}, {0, nullptr}}}});
      return Answer::ok;
  }
  // Reached only when no case matched, since each of them returns.
  return Answer::cancel;
}

// Cancelling and a failed dialog both give nullopt. OPENFILENAMEW holds bare pointers, so the
// widened strings are named locals that live until the call returns.
std::optional<std::string> Win32Dialogs::file_dialog(Owner owner, const FileDialogSpec& spec) {
  // Room for any path Windows takes.
  std::vector<wchar_t> file(32768, L'\0');
  const std::wstring initial = widen(spec.initial_path);
  // The buffer is both the suggested path and the result. A path that leaves no room for the final
  // NUL is dropped whole: 32767 characters fit, 32768 do not.
  if (initial.size() < file.size()) std::copy(initial.begin(), initial.end(), file.begin());
  const std::wstring filters = filter_text(spec.filters);
  const std::wstring title = widen(spec.title);
  const std::wstring extension = widen(spec.default_extension);
  // A remembered folder that has gone is left to the dialog's own choice.
  std::wstring folder = widen(spec.initial_folder);
  if (!folder.empty() && !is_folder(folder)) folder.clear();

  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = owner_window(owner);
  dialog.lpstrFilter = spec.filters.empty() ? nullptr : filters.c_str();
  // Filters are counted from 1.
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  dialog.lpstrTitle = title.empty() ? nullptr : title.c_str();
  dialog.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
  // The program's current folder stays as it was.
  dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST;
  BOOL chosen = FALSE;
  if (spec.kind == FileDialogSpec::Kind::open) {
    if (spec.must_exist) dialog.Flags |= OFN_FILEMUSTEXIST;
    chosen = GetOpenFileNameW(&dialog);
  } else {
    if (spec.prompt_overwrite) dialog.Flags |= OFN_OVERWRITEPROMPT;
    chosen = GetSaveFileNameW(&dialog);
  }
  if (!chosen || file[0] == L'\0') return std::nullopt;
  // Paths are UTF-8 in the program, as the files layer opens them.
  return narrow(file.data());
}

std::optional<std::string> Win32Dialogs::text_input(Owner owner, std::string_view caption,
                                                    std::string_view label,
                                                    std::string_view initial) {
  // The box's procedures work on this object through a pointer, which holds because the dialog
  // call below returns only after the box has ended.
  TextInput input{widen(caption), widen(label), widen(initial), nullptr};
  // 9 points: the 12 pixels of the labels at 96 DPI, in the label face.
  DialogTemplate box(input.caption, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER,
                     260, 160, primary_label_face(), 9);
  // Dialog units with a margin of 7: 7 + 246 + 7 fills the width of 260, and the buttons end at
  // 203 + 50 = 253 and 138 + 15 = 153, 7 short of the right and bottom edges.
  box.add(DialogTemplate::Class::label, SS_LEFT, 7, 7, 246, 20, kTextInputLabel, input.label);
  box.add(DialogTemplate::Class::edit,
          WS_BORDER | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, 7,
          30, 246, 100, kTextInputEdit, L"");
  box.add(DialogTemplate::Class::button, WS_TABSTOP | BS_DEFPUSHBUTTON, 144, 138, 50, 15, IDOK,
          L"确定");
  box.add(DialogTemplate::Class::button, WS_TABSTOP | BS_PUSHBUTTON, 203, 138, 50, 15, IDCANCEL,
          L"取消");
  const INT_PTR answer =
      DialogBoxIndirectParamW(GetModuleHandleW(nullptr), box.get(), owner_window(owner),
                              &text_input_proc, reinterpret_cast<LPARAM>(&input));
  // Also covers a box that could not be created, for which the call returns 0 or -1.
  if (answer != IDOK) return std::nullopt;
  return narrow(input.text);
}

}  // namespace tavlenor::platform::win32
