#pragma once
// The command line and standard streams of a console program, the same on every system: the
// arguments as byte strings in the form paths take (see files.h), and standard output and error
// carrying exactly the bytes written (no line-end translation), UTF-8 text shown as such.

#include <string>
#include <vector>

namespace tavlenor::platform {

class ConsoleProgram {
 public:
  // `argc` and `argv` as main received them; on Windows the arguments are taken from the
  // system's UTF-16 command line instead, and converted to UTF-8.
  ConsoleProgram(int argc, char** argv);
  ~ConsoleProgram();  // gives the console back its previous code page
  ConsoleProgram(const ConsoleProgram&) = delete;
  ConsoleProgram& operator=(const ConsoleProgram&) = delete;

  int argc() const { return static_cast<int>(pointers_.size()) - 1; }
  // argv()[argc()] is a null pointer, as in main.
  char** argv() { return pointers_.data(); }

 private:
  std::vector<std::string> arguments_;
  std::vector<char*> pointers_;
  [[maybe_unused]] unsigned previous_code_page_ = 0;  // Windows only; 0: nothing to give back
};

}  // namespace tavlenor::platform
