#pragma once
// Message boxes, file dialogs and the text input box with Win32.

#include <windows.h>

#include <string>

#include "platform/dialogs.h"

namespace tavlenor::platform::win32 {

// The captions of the text input box's buttons, and its control ids, for the tests that answer it.
inline constexpr int kTextInputEdit = 100;
inline constexpr int kTextInputLabel = 101;

class Win32Dialogs final : public Dialogs {
 public:
  // The main window owns the boxes asked for with Owner::main_window; until it is set they have
  // no owner.
  void set_main_window(HWND window) { main_window_ = window; }

  Answer message_box(Owner owner, std::string_view text, std::string_view caption,
                     Buttons buttons) override;
  std::optional<std::string> file_dialog(Owner owner, const FileDialogSpec& spec) override;
  std::optional<std::string> text_input(Owner owner, std::string_view caption,
                                        std::string_view label, std::string_view initial) override;

 private:
  HWND owner_window(Owner owner) const;

  HWND main_window_ = nullptr;
};

// "Wave files(*.wav)" and "*.wav" as the filter text of the Windows file dialogs: each text and
// its pattern followed by a NUL, the whole ended by a second NUL.
std::wstring filter_text(const std::vector<FileFilter>& filters);

// Line ends between the program ("\n") and an edit box ("\r\n").
std::wstring to_edit_lines(std::wstring_view text);
std::wstring from_edit_lines(std::wstring_view text);

}  // namespace tavlenor::platform::win32
