#include "cli/sequence_options.h"

#include <cstdio>

#include "io/musicxml.h"
#include "io/tempo.h"

namespace tavlenor::cli {
namespace {

bool refuse(const char* option, const char* value, const char* wanted) {
  std::fprintf(stderr, "tavlenor-cli: %s %s: %s\n", option, value, wanted);
  return false;
}

}  // namespace

std::optional<SequenceOptions> sequence_options(const SequenceArguments& a) {
  SequenceOptions o;
  o.export_options.lyrics_in_smf = a.lyrics_in_smf;
  if (a.tempo != nullptr) {
    o.estimate_tempo = std::string_view(a.tempo) == "auto";
    if (!o.estimate_tempo) o.tempo = tempo_from_text(a.tempo);
    if (!o.estimate_tempo && !o.tempo) {
      refuse("--tempo", a.tempo, "a whole number of beats per minute from 20 to 255, or auto");
      return std::nullopt;
    }
  }
  if (a.grid != nullptr) {
    o.export_options.grid = grid_from_text(a.grid);
    if (!o.export_options.grid) {
      refuse("--grid", a.grid, "1/8, 1/16, 1/32, 1/8t or 1/16t");
      return std::nullopt;
    }
  }
  if (a.time != nullptr) {
    const std::optional<TimeSignature> time = time_signature_from_text(a.time);
    if (!time) {
      refuse("--time", a.time, "beats/beat-type, such as 3/4");
      return std::nullopt;
    }
    o.export_options.time_signature = *time;
  }
  if (const std::optional<std::string> why = score_options_refusal(o.export_options)) {
    std::fprintf(stderr, "tavlenor-cli: %s\n", why->c_str());
    return std::nullopt;
  }
  return o;
}

Target tempo_target(const SequenceOptions& options) {
  Target target;
  target.tempo = options.tempo;
  target.estimate_tempo = options.estimate_tempo;
  return target;
}

}  // namespace tavlenor::cli
