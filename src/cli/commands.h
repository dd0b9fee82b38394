#pragma once
// The commands of tavlenor-cli. Each takes the arguments after its name and returns the exit
// status; usage errors return 2, refused input 1.

#include <span>
#include <string>
#include <string_view>

#include "edit/exporters.h"
#include "platform/progress.h"

namespace tavlenor::cli {

using Args = std::span<const char* const>;

int run_info(Args args);
int run_convert(Args args);
// convert's one-command pipeline, told from the format conversion by --lyrics or -o; its output
// may be of any format of the exporter registry.
std::string pipeline_usage();
constexpr const char* kTempoUsage = "tempo IN.tvl [--tempo BPM|auto -o OUT.tvl]";
bool is_pipeline_form(Args args);
int run_pipeline(Args args);
int run_f0(Args args);
int run_analyze(Args args);
// The commands that analyse a recording, their analyses reporting to `progress` (each analysis
// begins it once: a test counts how often the recording is analysed).
int run_pipeline_reporting(Args args, platform::ProgressReporter& progress);
int run_f0_reporting(Args args, platform::ProgressReporter& progress);
int run_analyze_reporting(Args args, platform::ProgressReporter& progress);
int run_syllables(Args args);
int run_segment(Args args);
int run_lyrics(Args args);
int run_list(Args args);
// export-NAME IN.tvl OUT.EXT [options] for each format of the exporter registry.
std::string export_usage(const Exporter& exporter);
int run_export(const Exporter& exporter, Args args);
// Says on stderr what `exporter` could not write of the notes as sung (nothing when it wrote all).
void report_unwritten_notes(const VoiceDocument& document, const Exporter& exporter);
int run_tempo(Args args);
constexpr const char* kSetNoteUsage = "set-note IN.tvl --syllable N --key KEY -o OUT.tvl";
constexpr const char* kSplitUsage = "split IN.tvl --at SECONDS -o OUT.tvl";
constexpr const char* kMergeUsage = "merge IN.tvl --syllable N -o OUT.tvl";
int run_set_note(Args args);
int run_split(Args args);
int run_merge(Args args);

// Prints a usage line to stderr and returns 2.
int usage_error(std::string_view usage);

}  // namespace tavlenor::cli
