/*
 * Copies all arguments into owned strings before taking pointers, which a later reallocation would
 * invalidate.
 */
#include "platform/command_line.h"

namespace tavlenor::platform {

ConsoleProgram::ConsoleProgram(int argc, char** argv) : arguments_(argv, argv + argc) {
  for (std::string& a : arguments_) pointers_.push_back(a.data());
  pointers_.push_back(nullptr);
}

ConsoleProgram::~ConsoleProgram() = default;

}  // namespace tavlenor::platform
