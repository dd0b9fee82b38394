#include <cstdio>

#include "cli/commands.h"

namespace tavlenor::cli {

int run_export_smf(Args) {
  std::fprintf(stderr, "tavlenor-cli: 'export-smf IN.tvl OUT.mid' is not available in this build yet\n");
  return 2;
}

}  // namespace tavlenor::cli
