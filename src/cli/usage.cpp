/*
 * Prints a usage line to stderr, copied because %s needs a terminator, and returns 2.
 */
#include <cstdio>
#include <string>

#include "cli/commands.h"

namespace tavlenor::cli {

int usage_error(std::string_view usage) {
  std::fprintf(stderr, "usage: tavlenor-cli %s\n", std::string(usage).c_str());
  return 2;
}

}  // namespace tavlenor::cli
