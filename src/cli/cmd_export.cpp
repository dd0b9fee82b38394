// tavlenor-cli export-vsq IN.tvl OUT.vsq, export-smf IN.tvl OUT.mid and every other format of the
// exporter registry (edit/exporters.h): a project's syllables and curves as a sequence file.

#include <string>
#include <string_view>

#include "cli/commands.h"
#include "cli/file_roles.h"
#include "cli/session.h"

namespace tavlenor::cli {

std::string export_usage(const Exporter& exporter) {
  return std::string(exporter.cli_command) + " IN.tvl OUT." + exporter.extensions.front();
}

int run_export(const Exporter& exporter, Args args) {
  if (args.size() != 2) return usage_error(export_usage(exporter));
  Session session;
  // The project is loaded as the program loads it, the WAVE file re-attached from its stored path.
  if (!session.open_project(args[0])) return 1;
  if (!outputs_replace_no_input({{args[0], "the project"},
                                 {session.document().content.wave_path, "the project's recording"}},
                                {{args[1], "the sequence to write"}})) {
    return 1;
  }
  return session.report(exporter.write(session.document(), args[1], ExportOptions{})) ? 0 : 1;
}

}  // namespace tavlenor::cli
