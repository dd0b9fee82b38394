#include "platform/win32/win32_progress_box.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>

#include "platform/win32/dialog_template.h"
#include "platform/win32/gdi_text.h"
#include "platform/win32/win32_strings.h"

namespace tavlenor::platform::win32 {
namespace {

// How often the box handles its messages while the work runs: often enough that it paints and
// answers its button at once, rarely enough that a fast analysis does not pay for it.
constexpr ULONGLONG kMessageIntervalMs = 30;

}  // namespace

ProgressBox::ProgressBox(HWND owner, std::wstring_view caption, std::wstring_view text)
    : owner_(owner) {
  INITCOMMONCONTROLSEX classes{sizeof(classes), ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&classes);
  // A title bar without a system menu: no close, minimise or maximise button.
  DialogTemplate box(caption, WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_CENTER, 150, 62,
                     primary_label_face(), 9);
  box.add(DialogTemplate::Class::label, SS_CENTER, 7, 7, 136, 10, kProgressText, text);
  box.add(PROGRESS_CLASSW, 0, 7, 21, 136, 10, kProgressBar, L"");
  box.add(DialogTemplate::Class::button, WS_TABSTOP | BS_PUSHBUTTON, 50, 39, 50, 15, IDCANCEL,
          L"取消");
  box_ = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), box.get(), owner, &box_proc,
                                    reinterpret_cast<LPARAM>(this));
  if (box_ == nullptr) return;
  SendDlgItemMessageW(box_, kProgressBar, PBM_SETRANGE32, 0, kBarSteps);
  // Modal to the program: the main window takes no input while the box is shown.
  if (owner_ != nullptr) owner_was_enabled_ = EnableWindow(owner_, FALSE) == 0;
  ShowWindow(box_, SW_SHOW);
  UpdateWindow(box_);
  handle_pending_messages();
}

ProgressBox::~ProgressBox() {
  // The owner first, so that the activation goes back to it and not to another program.
  if (owner_ != nullptr && owner_was_enabled_) EnableWindow(owner_, TRUE);
  if (box_ != nullptr) DestroyWindow(box_);
}

INT_PTR CALLBACK ProgressBox::box_proc(HWND box, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(box, DWLP_USER, static_cast<LONG_PTR>(l));
    return TRUE;
  }
  auto* self = reinterpret_cast<ProgressBox*>(GetWindowLongPtrW(box, DWLP_USER));
  if (self == nullptr) return FALSE;
  // 取消, Escape, and a close asked for from outside: the box stays until the work has stopped.
  if ((message == WM_COMMAND && LOWORD(w) == IDCANCEL) || message == WM_CLOSE) {
    if (!self->cancelled_) {
      self->cancelled_ = true;
      EnableWindow(GetDlgItem(box, IDCANCEL), FALSE);
    }
    return TRUE;
  }
  return FALSE;
}

void ProgressBox::advance(double fraction) {
  const double clamped = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
  if (box_ != nullptr) {
    SendDlgItemMessageW(box_, kProgressBar, PBM_SETPOS,
                        static_cast<WPARAM>(std::lround(clamped * kBarSteps)), 0);
  }
  if (GetTickCount64() - last_messages_ < kMessageIntervalMs) return;
  handle_pending_messages();
}

void ProgressBox::handle_pending_messages() {
  // Everything pending, paints and timers included; the main window is disabled, so the only
  // input that arrives is the box's own.
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // For the program's own loop, which ends on it.
      PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    if (box_ != nullptr && IsDialogMessageW(box_, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  last_messages_ = GetTickCount64();
}

void Win32Progress::begin(std::string_view caption, std::string_view text) {
  end();
  box_ = std::make_unique<ProgressBox>(main_window_, widen(caption), widen(text));
}

void Win32Progress::advance(double fraction) {
  if (box_ != nullptr) box_->advance(fraction);
}

void Win32Progress::end() { box_.reset(); }

}  // namespace tavlenor::platform::win32
