// tavlenor-cli export-vsq, export-smf, export-musicxml, export-ust (every format of the exporter
// registry, edit/exporters.h) IN.tvl OUT: a project's syllables and curves as a sequence file, at
// the project's tempo or the one --tempo names, with the options the format takes.

#include <cstdio>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/file_roles.h"
#include "cli/sequence_options.h"
#include "cli/session.h"

namespace tavlenor::cli {

std::string export_usage(const Exporter& exporter) {
  return std::string(exporter.cli_command) + " IN.tvl " + output_names(exporter) +
         settings_usage(exporter.settings);
}

void report_unwritten_notes(const VoiceDocument& document, const Exporter& exporter) {
  if (exporter.notes_report == nullptr) return;
  const std::string text = exporter.notes_report(document);
  if (!text.empty()) std::fprintf(stderr, "tavlenor-cli: %s\n", text.c_str());
}

int run_export(const Exporter& exporter, Args args) {
  const std::string usage = export_usage(exporter);
  const char* input = nullptr;
  const char* output = nullptr;
  SequenceArguments given;
  std::vector<ValueOption> values = {{"--tempo", &given.tempo}};
  if (exporter.settings & kGridSetting) values.push_back({"--grid", &given.grid});
  if (exporter.settings & kTimeSignatureSetting) values.push_back({"--time", &given.time});
  std::vector<FlagOption> flags;
  if (exporter.settings & kLyricsInSmfSetting) {
    flags.push_back({"--lyrics-in-smf", &given.lyrics_in_smf});
  }
  if (!scan_arguments(args, values, {&input, &output}, flags) || output == nullptr) {
    return usage_error(usage);
  }
  const std::optional<SequenceOptions> options = sequence_options(given);
  if (!options) return usage_error(usage);
  Session session;
  // The project is loaded as the program loads it, the WAVE file re-attached from its stored path.
  if (!session.open_project(input)) return 1;
  if (!outputs_replace_no_input({{input, "the project"},
                                 {session.document().content.wave_path, "the project's recording"}},
                                {{output, "the sequence to write"}})) {
    return 1;
  }
  Target tempo = tempo_target(*options);
  if (!session.apply(kSetTempo, tempo)) return 1;
  if (!session.report(exporter.write(session.document(), output, options->export_options))) {
    return 1;
  }
  report_unwritten_notes(session.document(), exporter);
  return 0;
}

}  // namespace tavlenor::cli
