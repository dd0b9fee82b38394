// tavlenor-cli tempo IN.tvl [--tempo BPM|auto -o OUT.tvl]: prints the project's tempo and the
// tempo its syllables suggest, with how well they fit it; with --tempo and -o it saves the project
// with that tempo (auto: the suggested one).

#include <cstdio>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/file_roles.h"
#include "cli/sequence_options.h"
#include "cli/session.h"
#include "io/tempo.h"

namespace tavlenor::cli {

int run_tempo(Args args) {
  const char* input = nullptr;
  const char* output = nullptr;
  SequenceArguments given;
  if (!scan_arguments(args, {{"--tempo", &given.tempo}, {"-o", &output}}, {&input}) ||
      input == nullptr || (given.tempo == nullptr) != (output == nullptr)) {
    return usage_error(kTempoUsage);
  }
  const std::optional<SequenceOptions> options = sequence_options(given);
  if (!options) return usage_error(kTempoUsage);
  Session session;
  if (!session.open_project(input)) return 1;
  const VoiceDocument& d = session.document();
  const TempoEstimate estimate = estimate_tempo(d);
  std::printf("tempo: %d\n", d.content.tempo);
  if (estimate.found) {
    std::printf("estimate: %d (confidence %.2f)\n", estimate.tempo, estimate.confidence);
  } else {
    std::printf("estimate: none (fewer than %d syllables)\n", kFewestOnsets);
  }
  if (std::fflush(stdout) != 0) return 1;
  if (output == nullptr) return 0;
  // The project itself may be rewritten: it has been read whole, and the save is atomic.
  if (!outputs_replace_no_input({{d.content.wave_path, "the project's recording"}},
                                {{output, "the project to write"}})) {
    return 1;
  }
  Target tempo = tempo_target(*options);
  if (!session.apply(kSetTempo, tempo)) return 1;
  return session.save(output) ? 0 : 1;
}

}  // namespace tavlenor::cli
