#include <cstdio>

#include "cli/commands.h"

namespace tavlenor::cli {

int run_f0(Args) {
  std::fprintf(stderr, "tavlenor-cli: 'f0 FILE.wav' is not available in this build yet\n");
  return 2;
}

}  // namespace tavlenor::cli
