#pragma once
// A dialog box described in memory (the layout a resource file would compile to), for the boxes
// the program builds at run time: the text input box and the progress box. Positions and sizes
// are in dialog units of the box's font.

#include <windows.h>

#include <string_view>
#include <vector>

namespace tavlenor::platform::win32 {

class DialogTemplate {
 public:
  // Predefined control classes.
  enum class Class : WORD { button = 0x0080, edit = 0x0081, label = 0x0082, scroll_bar = 0x0084 };

  DialogTemplate(std::wstring_view caption, DWORD style, int width, int height,
                 std::wstring_view font_face, WORD font_points);

  void add(Class control_class, DWORD style, int x, int y, int width, int height, WORD id,
           std::wstring_view text);
  // A control of a registered class named `class_name` (the progress bar).
  void add(std::wstring_view class_name, DWORD style, int x, int y, int width, int height, WORD id,
           std::wstring_view text);

  const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

 private:
  void item_header(DWORD style, int x, int y, int width, int height, WORD id);
  void text(std::wstring_view text);
  void align();

  std::vector<WORD> words_;
};

}  // namespace tavlenor::platform::win32
