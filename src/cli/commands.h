#pragma once
// The commands of tavlenor-cli. Each takes the arguments after its name and returns the exit
// status; usage errors return 2, refused input 1.

#include <span>
#include <string_view>

namespace tavlenor::cli {

using Args = std::span<const char* const>;

int run_info(Args args);
int run_convert(Args args);
// convert's one-command pipeline, told from the format conversion by --lyrics or -o.
constexpr const char* kPipelineUsage =
    "convert FILE.wav --lyrics LYRICS.txt -o OUT.vsq|OUT.mid|OUT.musicxml|OUT.mxl|OUT.ust "
    "[-p OUT.tvl] [--tempo BPM|auto] [--grid G] [--time N/M] [--lyrics-in-smf]";
constexpr const char* kExportVsqUsage = "export-vsq IN.tvl OUT.vsq [--tempo BPM|auto]";
constexpr const char* kExportSmfUsage =
    "export-smf IN.tvl OUT.mid [--tempo BPM|auto] [--lyrics-in-smf]";
constexpr const char* kExportMusicXmlUsage =
    "export-musicxml IN.tvl OUT.musicxml|OUT.mxl [--tempo BPM|auto] [--grid G] [--time N/M]";
constexpr const char* kExportUstUsage = "export-ust IN.tvl OUT.ust [--tempo BPM|auto] [--grid G]";
constexpr const char* kTempoUsage = "tempo IN.tvl [--tempo BPM|auto -o OUT.tvl]";
bool is_pipeline_form(Args args);
int run_pipeline(Args args);
int run_f0(Args args);
int run_analyze(Args args);
int run_syllables(Args args);
int run_segment(Args args);
int run_lyrics(Args args);
int run_list(Args args);
int run_export_vsq(Args args);
int run_export_smf(Args args);
int run_export_musicxml(Args args);
int run_export_ust(Args args);
int run_tempo(Args args);

// Prints a usage line to stderr and returns 2.
int usage_error(std::string_view usage);

}  // namespace tavlenor::cli
