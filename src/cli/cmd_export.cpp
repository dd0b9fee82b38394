// tavlenor-cli export-vsq IN.tvl OUT.vsq and export-smf IN.tvl OUT.mid: a project's syllables and
// curves as a VSQ sequence file or a Standard MIDI File.

#include <string_view>

#include "cli/commands.h"
#include "cli/file_roles.h"
#include "cli/session.h"
#include "cli/steps.h"
#include "io/project.h"
#include "io/smf.h"
#include "io/vsq.h"

namespace tavlenor::cli {
namespace {

int export_project(Args args, std::string_view usage, Exporter exporter) {
  if (args.size() != 2) return usage_error(usage);
  Session session;
  auto document = session.new_document();
  // Nothing here runs the tracker: the recording is re-attached without its signal.
  if (document) document->keep_signal = false;
  // The project is loaded as the program loads it, the WAVE file re-attached from its stored path.
  if (!document || !session.report(load_project(*document, args[0]))) return 1;
  if (!outputs_replace_no_input(
          {{args[0], "the project"}, {document->content.wave_path, "the project's recording"}},
          {{args[1], "the sequence to write"}})) {
    return 1;
  }
  if (!session.report(exporter(*document, args[1], ExportOptions{}))) return 1;
  report_unwritten_notes(*document, exporter);
  return 0;
}

}  // namespace

int run_export_vsq(Args args) {
  return export_project(args, "export-vsq IN.tvl OUT.vsq", export_vsq);
}

int run_export_smf(Args args) {
  return export_project(args, "export-smf IN.tvl OUT.mid", export_smf);
}

}  // namespace tavlenor::cli
