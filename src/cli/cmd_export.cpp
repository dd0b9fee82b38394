// tavlenor-cli export-vsq, export-smf, export-musicxml and export-ust IN.tvl OUT: a project's
// syllables and curves as a VSQ sequence file, a Standard MIDI File, a MusicXML score or a UTAU
// sequence, at the project's tempo or the one --tempo names.

#include <string_view>
#include <vector>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/file_roles.h"
#include "cli/sequence_options.h"
#include "cli/session.h"
#include "cli/steps.h"
#include "io/musicxml.h"
#include "io/project.h"
#include "io/smf.h"
#include "io/ust.h"
#include "io/vsq.h"

namespace tavlenor::cli {
namespace {

// Which of the sequence options a command takes besides --tempo.
struct Accepts {
  bool grid = false;
  bool time = false;
  bool lyrics_in_smf = false;
};

int export_project(Args args, std::string_view usage, Exporter exporter, Accepts accepts) {
  const char* input = nullptr;
  const char* output = nullptr;
  SequenceArguments given;
  std::vector<ValueOption> values = {{"--tempo", &given.tempo}};
  if (accepts.grid) values.push_back({"--grid", &given.grid});
  if (accepts.time) values.push_back({"--time", &given.time});
  std::vector<FlagOption> flags;
  if (accepts.lyrics_in_smf) flags.push_back({"--lyrics-in-smf", &given.lyrics_in_smf});
  if (!scan_arguments(args, values, {&input, &output}, flags) || output == nullptr) {
    return usage_error(usage);
  }
  const std::optional<SequenceOptions> options = sequence_options(given);
  if (!options) return usage_error(usage);
  Session session;
  auto document = session.new_document();
  // Nothing here reads the samples: the recording is checked by its header alone.
  if (document) document->scan_samples = false;
  // The project is loaded as the program loads it, the WAVE file re-attached from its stored path.
  if (!document || !session.report(load_project(*document, input))) return 1;
  if (!outputs_replace_no_input(
          {{input, "the project"}, {document->content.wave_path, "the project's recording"}},
          {{output, "the sequence to write"}})) {
    return 1;
  }
  apply_tempo(*document, *options);
  if (!session.report(exporter(*document, output, options->export_options))) return 1;
  report_unwritten_notes(*document, exporter);
  return 0;
}

}  // namespace

int run_export_vsq(Args args) { return export_project(args, kExportVsqUsage, export_vsq, {}); }

int run_export_smf(Args args) {
  return export_project(args, kExportSmfUsage, export_smf, {.lyrics_in_smf = true});
}

int run_export_musicxml(Args args) {
  return export_project(args, kExportMusicXmlUsage, export_musicxml, {.grid = true, .time = true});
}

int run_export_ust(Args args) {
  return export_project(args, kExportUstUsage, export_ust, {.grid = true});
}

}  // namespace tavlenor::cli
