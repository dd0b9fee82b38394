#include <cstdio>

#include "cli/commands.h"

namespace tavlenor::cli {

int run_analyze(Args) {
  std::fprintf(stderr, "tavlenor-cli: 'analyze FILE.wav' is not available in this build yet\n");
  return 2;
}

}  // namespace tavlenor::cli
