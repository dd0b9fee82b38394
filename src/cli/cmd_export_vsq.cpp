#include <cstdio>

#include "cli/commands.h"

namespace tavlenor::cli {

int run_export_vsq(Args) {
  std::fprintf(stderr, "tavlenor-cli: 'export-vsq IN.tvl OUT.vsq' is not available in this build yet\n");
  return 2;
}

}  // namespace tavlenor::cli
