#include <windows.h>
// after windows.h, which it needs
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>

#include "platform/command_line.h"
#include "platform/utf16.h"

namespace tavlenor::platform {

ConsoleProgram::ConsoleProgram(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide != nullptr) {
    for (int i = 0; i < count; ++i) {
      // An argument that is not valid UTF-16 names no file; it stays empty rather than another.
      arguments_.push_back(utf16_to_utf8(wide[i]).value_or(std::string()));
    }
    LocalFree(wide);
  } else {
    arguments_.assign(argv, argv + argc);
  }
  for (std::string& a : arguments_) pointers_.push_back(a.data());
  pointers_.push_back(nullptr);

  // CSV, messages and help are written as bytes: "\n" stays "\n".
  std::fflush(stdout);
  std::fflush(stderr);
  ::_setmode(::_fileno(stdout), _O_BINARY);
  ::_setmode(::_fileno(stderr), _O_BINARY);
  // The messages are UTF-8; a console shows them as such while the program runs.
  const UINT code_page = GetConsoleOutputCP();
  if (code_page != 0 && code_page != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) {
    previous_code_page_ = code_page;
  }
}

ConsoleProgram::~ConsoleProgram() {
  std::fflush(stdout);
  std::fflush(stderr);
  if (previous_code_page_ != 0) SetConsoleOutputCP(previous_code_page_);
}

}  // namespace tavlenor::platform
