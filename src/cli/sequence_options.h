#pragma once
// The options of the commands that write sequences: the tempo (--tempo BPM or auto), the grid
// (--grid), the time signature of a score (--time) and lyrics in a Standard MIDI File
// (--lyrics-in-smf).

#include <optional>
#include <string>

#include "cli/arguments.h"
#include "core/document.h"
#include "edit/operations.h"
#include "io/export_options.h"

namespace tavlenor::cli {

// The arguments as given (null when absent), filled by scan_arguments.
struct SequenceArguments {
  const char* tempo = nullptr;
  const char* grid = nullptr;
  const char* time = nullptr;
  bool lyrics_in_smf = false;
};

struct SequenceOptions {
  ExportOptions export_options;
  std::optional<int32_t> tempo;  // a tempo to set
  bool estimate_tempo = false;   // --tempo auto
};

// The options of the arguments, or nothing after a line on stderr saying what is wrong with one.
std::optional<SequenceOptions> sequence_options(const SequenceArguments& arguments);

// What kSetTempo takes to set the tempo the options name (the estimate for auto; the project's own
// when the syllables suggest none). Without --tempo the document keeps its own.
Target tempo_target(const SequenceOptions& options);

}  // namespace tavlenor::cli
