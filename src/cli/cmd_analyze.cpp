// tavlenor-cli analyze FILE.wav [--min-f0 HZ] [--max-f0 HZ | --auto] [--channel N|mix]
// [-o OUT.tvl] [--csv OUT.csv]:
// opens a WAVE file as the desktop program does (tracker, volume curve) or, with other F0 limits
// (given, or with --auto chosen from the recording), analyses it once with those instead, and
// writes the per-frame tracks as CSV and/or a project file.
// Without -o and --csv the CSV goes to stdout; with -o alone only the project is written.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/csv_time.h"
#include "cli/file_roles.h"
#include "cli/session.h"
#include "cli/text_file.h"
#include "cli/wave_input.h"
#include "core/analysis.h"
#include "core/text.h"
#include "core/track_edits.h"
#include "core/wave.h"
#include "edit/automatic.h"
#include "io/output_file.h"
#include "pitch/records.h"
#include "platform/files.h"

namespace tavlenor::cli {
namespace {

constexpr const char* kUsage =
    "analyze FILE.wav [--min-f0 HZ] [--max-f0 HZ | --auto] [--channel N|mix] [-o OUT.tvl] "
    "[--csv OUT.csv]";

struct AnalyzeOptions {
  const char* wave = nullptr;
  const char* min_f0 = nullptr;
  const char* max_f0 = nullptr;
  const char* project = nullptr;
  const char* csv = nullptr;
  const char* channel = nullptr;
  bool automatic = false;
};

// A frequency argument: a positive plain decimal number of Hz, nothing else on it.
bool is_frequency(const char* text) {
  const std::optional<double> value = parse_number(text);
  return value && *value > 0;
}

std::optional<AnalyzeOptions> parse(Args args) {
  AnalyzeOptions o;
  if (!scan_arguments(args,
                      {{"--min-f0", &o.min_f0},
                       {"--max-f0", &o.max_f0},
                       {"-o", &o.project},
                       {"--csv", &o.csv},
                       {"--channel", &o.channel}},
                      {&o.wave}, {{"--auto", &o.automatic}})) {
    return std::nullopt;
  }
  // The automatic settings choose both limits; given ones would be overruled.
  if (o.wave == nullptr || (o.automatic && (o.min_f0 != nullptr || o.max_f0 != nullptr))) {
    return std::nullopt;
  }
  return o;
}

// The limits of the analysis to write, as the F0 boxes hold them: those given, the others those of
// the analysis the recording opens with (`floor` and `ceiling`).
Target analysis_limits(const AnalyzeOptions& o, float floor, float ceiling) {
  Target limits;
  limits.min_f0 = o.min_f0 != nullptr ? o.min_f0 : format_f0_limit(floor);
  limits.max_f0 = o.max_f0 != nullptr ? o.max_f0 : format_f0_limit(ceiling);
  return limits;
}

// Whether a tracker run with `limits` would be the analysis with `floor` and `ceiling`.
bool limits_are(const Target& limits, float floor, float ceiling) {
  return parse_f0_limit(limits.min_f0) == floor && parse_f0_limit(limits.max_f0) == ceiling;
}

// The per-frame tracks as CSV text.
std::string csv_text(const VoiceDocument& d) {
  const Analysis& a = d.content.analysis;
  std::string text = "frame,time,f0,volume\n";
  const FrameClock clock = frame_clock(d);
  const int decimals = time_decimals(clock);
  char row[128];
  for (int32_t m = 0; m < a.frame_count; ++m) {
    const auto i = static_cast<size_t>(m);
    const int length = std::snprintf(row, sizeof row, "%d,%.*f,%.3f,%d\n", m, decimals,
                                     static_cast<double>(clock.seconds(m)),
                                     static_cast<double>(a.f0_track[i]), a.volume_track[i]);
    text.append(row, static_cast<size_t>(std::clamp(length, 0, static_cast<int>(sizeof row) - 1)));
  }
  return text;
}

bool write_csv(const VoiceDocument& d, std::FILE* out) {
  const std::string text = csv_text(d);
  return std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::ferror(out) == 0;
}

// Through a temporary file beside the target, as projects and exports are written: a failed
// write keeps the previous file.
bool write_csv_file(const VoiceDocument& d, const char* path) {
  OutputFile out;
  if (!out.open(path)) {
    if (out.folder_not_writable()) {
      std::fprintf(stderr,
                   "tavlenor-cli: cannot write %s: its folder %s is not writable (a file there "
                   "is kept as it was)\n",
                   path, out.folder().c_str());
    } else {
      std::fprintf(stderr, "tavlenor-cli: cannot create %s\n", path);
    }
    return false;
  }
  const std::string text = csv_text(d);
  out.write(text.data(), text.size());
  if (!out.commit()) {
    std::fprintf(stderr, "tavlenor-cli: could not write all of %s\n", path);
    return false;
  }
  return true;
}

}  // namespace

int run_analyze(Args args) {
  platform::SilentProgress unseen;
  return run_analyze_reporting(args, unseen);
}

int run_analyze_reporting(Args args, platform::ProgressReporter& progress) {
  const std::optional<AnalyzeOptions> o = parse(args);
  if (!o) return usage_error(kUsage);
  for (const char* hz : {o->min_f0, o->max_f0}) {
    if (hz != nullptr && !is_frequency(hz)) {
      std::fprintf(stderr, "tavlenor-cli: '%s' is not a frequency in Hz\n", hz);
      return 2;
    }
  }
  const std::optional<int32_t> channel =
      o->channel != nullptr ? parse_channel(o->channel) : std::optional<int32_t>(kDefaultChannel);
  if (!channel) {
    std::fprintf(stderr, "tavlenor-cli: '%s' is not a channel number or 'mix'\n", o->channel);
    return 2;
  }
  if (!outputs_replace_no_input(
          {{o->wave, "the recording"}},
          {{o->project, "the project to write"}, {o->csv, "the CSV file to write"}})) {
    return 1;
  }
  Session session(&progress);
  if (!accept_wave_input(session, o->wave)) return 1;
  // Limits other than the default ones: the recording opens without the default analysis, which
  // the run with them would replace whole (its volume too is derived afresh from the recording).
  const pitch::PitchParams defaults;
  const Target typed = analysis_limits(*o, defaults.f0_floor, defaults.f0_ceiling);
  const bool other_limits =
      !o->automatic && !limits_are(typed, defaults.f0_floor, defaults.f0_ceiling);
  const char* wave = o->wave;
  const bool automatic = o->automatic;
  const bool opened = session.open([wave, automatic, other_limits, &channel](VoiceDocument& d) {
    d.requested_channel = *channel;
    if (automatic) return open_wave_automatically(d, wave);
    return other_limits ? load_wave(d, wave) : open_wave(d, wave);
  });
  if (!opened) return 1;
  const VoiceDocument& d = session.document();
  report_channel_choice(d);
  const Analysis& used = d.content.analysis;
  Target limits = other_limits ? typed : analysis_limits(*o, used.f0_floor, used.f0_ceiling);
  if (other_limits || !limits_are(limits, used.f0_floor, used.f0_ceiling)) {
    // A refused run leaves the opening's analysis (or none); writing it would pass it off as the
    // one asked for.
    if (!session.apply(kRecomputeF0, limits)) return 1;
  }
  report_unvoiced_analysis(d, used.f0_track);

  if (o->csv != nullptr) {
    if (!write_csv_file(d, o->csv)) return 1;
  } else if (o->project == nullptr) {
    if (!write_csv(d, stdout) || std::fflush(stdout) != 0) return 1;
  }
  if (o->project != nullptr && !session.save(o->project)) return 1;
  return 0;
}

}  // namespace tavlenor::cli
