// tavlenor-cli export-vsq IN.tvl OUT.vsq: a project's syllables and curves as a VSQ sequence file.

#include "cli/commands.h"
#include "cli/session.h"
#include "io/project.h"
#include "io/vsq.h"

namespace tavlenor::cli {

int run_export_vsq(Args args) {
  if (args.size() != 2) return usage_error("export-vsq IN.tvl OUT.vsq");
  Session session;
  auto document = session.new_document();
  // The project is loaded as the program loads it, the WAVE file re-attached from its stored path.
  if (!document || !load_project(*document, args[0])) return 1;
  return export_vsq(*document, args[1]) ? 0 : 1;
}

}  // namespace tavlenor::cli
