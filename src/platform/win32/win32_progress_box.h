#pragma once
// The box shown while the tracker analyses a recording: the caption, one line of text, a bar
// with the fraction done and a cancel button. It has no system menu (no close button) and blocks
// the main window while it is shown; the box's own messages are handled between the tracker's
// buffers.

#include <windows.h>

#include <memory>
#include <string_view>

#include "platform/progress.h"

namespace tavlenor::platform::win32 {

// Control ids of the box, for the tests.
inline constexpr int kProgressText = 100;
inline constexpr int kProgressBar = 101;

class ProgressBox {
 public:
  ProgressBox(HWND owner, std::wstring_view caption, std::wstring_view text);
  ~ProgressBox();
  ProgressBox(const ProgressBox&) = delete;
  ProgressBox& operator=(const ProgressBox&) = delete;

  // Moves the bar to `fraction` (0..1) and handles the pending messages (paints, the cancel
  // button) at most every few tens of milliseconds, so the work is not slowed down.
  void advance(double fraction);
  // Whether the user pressed 取消 (or Escape).
  bool cancelled() const { return cancelled_; }
  HWND handle() const { return box_; }

  // The bar's range: the fraction in thousandths.
  static constexpr int kBarSteps = 1000;

 private:
  static INT_PTR CALLBACK box_proc(HWND box, UINT message, WPARAM w, LPARAM l);
  void handle_pending_messages();

  HWND owner_ = nullptr;
  bool owner_was_enabled_ = false;
  HWND box_ = nullptr;
  ULONGLONG last_messages_ = 0;
  bool cancelled_ = false;
};

// The progress reporter of the desktop program: a ProgressBox owned by the main window from
// begin to end.
class Win32Progress final : public ProgressReporter {
 public:
  ~Win32Progress() override { end(); }

  // Until it is set the box has no owner.
  void set_main_window(HWND window) { main_window_ = window; }

  void begin(std::string_view caption, std::string_view text) override;
  void advance(double fraction) override;
  void end() override;
  bool cancelled() const override { return box_ != nullptr && box_->cancelled(); }

  // The box while work runs, else null.
  ProgressBox* box() const { return box_.get(); }

 private:
  HWND main_window_ = nullptr;
  std::unique_ptr<ProgressBox> box_;
};

}  // namespace tavlenor::platform::win32
