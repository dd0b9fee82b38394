// tavlenor-cli convert FILE.wav --lyrics LYRICS.txt -o OUT [-p OUT.tvl] [sequence options]: from
// a recording to a sequence in one command. Analyses the WAVE file with the automatic settings (as
// analyze --auto), proposes the syllables (as segment), gives them the morae of the kana text (as
// lyrics), sets the tempo --tempo names, and exports by the output's extension (any format of the
// exporter registry: .vsq, .mid/.midi, .musicxml/.mxl, .ust), saving the project too with -p. A
// refused step writes nothing.

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/file_roles.h"
#include "cli/sequence_options.h"
#include "cli/session.h"
#include "cli/text_file.h"
#include "cli/wave_input.h"
#include "edit/automatic.h"
#include "edit/exporters.h"
#include "platform/files.h"

namespace tavlenor::cli {
namespace {

struct PipelineOptions {
  const char* wave = nullptr;
  const char* lyrics = nullptr;
  const char* output = nullptr;
  const char* project = nullptr;
  SequenceOptions sequence;
};

std::optional<PipelineOptions> parse(Args args) {
  PipelineOptions o;
  SequenceArguments given;
  if (!scan_arguments(args,
                      {{"--lyrics", &o.lyrics},
                       {"-o", &o.output},
                       {"-p", &o.project},
                       {"--tempo", &given.tempo},
                       {"--grid", &given.grid},
                       {"--time", &given.time}},
                      {&o.wave}, {{"--lyrics-in-smf", &given.lyrics_in_smf}})) {
    return std::nullopt;
  }
  if (o.wave == nullptr || o.lyrics == nullptr || o.output == nullptr) return std::nullopt;
  std::optional<SequenceOptions> sequence = sequence_options(given);
  if (!sequence) return std::nullopt;
  o.sequence = *sequence;
  return o;
}

}  // namespace

std::string pipeline_usage() {
  unsigned every_setting = 0;
  for (const Exporter& e : exporters()) every_setting |= e.settings;
  return "convert FILE.wav --lyrics LYRICS.txt -o " + output_names() + " [-p OUT.tvl]" +
         settings_usage(every_setting);
}

bool is_pipeline_form(Args args) {
  for (const char* a : args) {
    const std::string_view arg = a;
    if (arg == "--lyrics" || arg == "-o") return true;
  }
  return false;
}

int run_pipeline(Args args) {
  platform::SilentProgress unseen;
  return run_pipeline_reporting(args, unseen);
}

int run_pipeline_reporting(Args args, platform::ProgressReporter& progress) {
  const std::optional<PipelineOptions> o = parse(args);
  if (!o) return usage_error(pipeline_usage());
  const Exporter* exporter = exporter_for_path(o->output);
  if (exporter == nullptr) return usage_error(pipeline_usage());
  if (!outputs_replace_no_input(
          {{o->wave, "the recording"}, {o->lyrics, "the lyrics file"}},
          {{o->output, "the sequence to write"}, {o->project, "the project to write"}})) {
    return 1;
  }
  const std::optional<std::string> text = read_text(o->lyrics);
  if (!text) return 1;
  Session session(&progress);
  if (!accept_wave_input(session, o->wave)) return 1;
  const char* wave = o->wave;
  if (!session.open([wave](VoiceDocument& d) { return open_wave_automatically(d, wave); })) {
    return 1;
  }
  const VoiceDocument& d = session.document();
  report_channel_choice(d);
  report_unvoiced_analysis(d, d.content.analysis.f0_track);
  Target everything;
  if (!session.apply(kSegmentAutomatically, everything)) return 1;
  // From the first syllable without a lyric.
  Target kana;
  kana.text = *text;
  if (!session.apply(kFillLyrics, kana, o->lyrics)) return 1;
  Target tempo = tempo_target(o->sequence);
  if (!session.apply(kSetTempo, tempo)) return 1;
  if (!session.report(exporter->write(d, o->output, o->sequence.export_options))) return 1;
  report_unwritten_notes(d, *exporter);
  if (o->project != nullptr && !session.save(o->project)) {
    // The sequence alone would pass for the whole conversion.
    std::error_code ignored;
    std::filesystem::remove(platform::native_path(o->output), ignored);
    return 1;
  }
  return 0;
}

}  // namespace tavlenor::cli
