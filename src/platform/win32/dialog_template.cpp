#include "platform/win32/dialog_template.h"

#include <cstring>

namespace tavlenor::platform::win32 {
namespace {

void put_dword(std::vector<WORD>& words, DWORD value) {
  words.push_back(LOWORD(value));
  words.push_back(HIWORD(value));
}

}  // namespace

DialogTemplate::DialogTemplate(std::wstring_view caption, DWORD style, int width, int height,
                               std::wstring_view font_face, WORD font_points) {
  // DLGTEMPLATE: style, extended style, item count, x, y, cx, cy; then menu, class, caption and
  // (with DS_SETFONT) the point size and face.
  put_dword(words_, style | DS_SETFONT);
  put_dword(words_, 0);
  words_.push_back(0);  // item count, counted up by add
  words_.push_back(0);
  words_.push_back(0);
  words_.push_back(static_cast<WORD>(width));
  words_.push_back(static_cast<WORD>(height));
  words_.push_back(0);  // no menu
  words_.push_back(0);  // the standard dialog class
  text(caption);
  words_.push_back(font_points);
  text(font_face);
}

void DialogTemplate::align() {
  // Items start on DWORD boundaries (the vector's data is suitably aligned).
  if (words_.size() % 2 != 0) words_.push_back(0);
}

void DialogTemplate::text(std::wstring_view value) {
  for (wchar_t c : value) words_.push_back(static_cast<WORD>(c));
  words_.push_back(0);
}

void DialogTemplate::item_header(DWORD style, int x, int y, int width, int height, WORD id) {
  align();
  put_dword(words_, style | WS_CHILD | WS_VISIBLE);
  put_dword(words_, 0);
  words_.push_back(static_cast<WORD>(x));
  words_.push_back(static_cast<WORD>(y));
  words_.push_back(static_cast<WORD>(width));
  words_.push_back(static_cast<WORD>(height));
  words_.push_back(id);
  ++words_[4];  // DLGTEMPLATE::cdit
}

void DialogTemplate::add(Class control_class, DWORD style, int x, int y, int width, int height,
                         WORD id, std::wstring_view label) {
  item_header(style, x, y, width, height, id);
  words_.push_back(0xFFFF);
  words_.push_back(static_cast<WORD>(control_class));
  text(label);
  words_.push_back(0);  // no creation data
}

void DialogTemplate::add(std::wstring_view class_name, DWORD style, int x, int y, int width,
                         int height, WORD id, std::wstring_view label) {
  item_header(style, x, y, width, height, id);
  text(class_name);
  text(label);
  words_.push_back(0);
}

}  // namespace tavlenor::platform::win32
