#include <cstdio>

#include "cli/commands.h"

namespace tavlenor::cli {

int run_syllables(Args) {
  std::fprintf(stderr, "tavlenor-cli: 'syllables IN.tvl LYRICS.txt -o OUT.tvl' is not available in this build yet\n");
  return 2;
}

}  // namespace tavlenor::cli
