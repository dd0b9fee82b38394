// tavlenor-cli export-smf IN.tvl OUT.mid: a project's syllables and curves as a Standard MIDI File.

#include "cli/commands.h"
#include "cli/session.h"
#include "io/project.h"
#include "io/smf.h"

namespace tavlenor::cli {

int run_export_smf(Args args) {
  if (args.size() != 2) return usage_error("export-smf IN.tvl OUT.mid");
  Session session;
  auto document = session.new_document();
  if (!document || !load_project(*document, args[0])) return 1;
  return export_smf(*document, args[1]) ? 0 : 1;
}

}  // namespace tavlenor::cli
