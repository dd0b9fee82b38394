// tavlenor-cli f0 FILE.wav [--min-f0 HZ] [--max-f0 HZ | --auto] [--channel N|mix]: the tracker's
// output for a WAVE file as CSV, one row per frame (10 ms, or the tracker's step at the file's
// rate). With --auto the limits are chosen from the recording (a line on stderr says which).

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "auto/analysis_settings.h"
#include "cli/commands.h"
#include "cli/csv_time.h"
#include "cli/session.h"
#include "cli/wave_input.h"
#include "core/text.h"
#include "core/wave.h"
#include "pitch/tracker.h"

namespace tavlenor::cli {

namespace {

constexpr const char* f0_usage =
    "f0 FILE.wav [--min-f0 HZ] [--max-f0 HZ | --auto] [--channel N|mix]";

// A limit given on the command line: a number within the range of a float and nothing else.
std::optional<float> parse_hz(const char* text) {
  const std::optional<double> value = parse_number(text);
  if (!value || std::fabs(*value) > std::numeric_limits<float>::max()) return std::nullopt;
  return static_cast<float>(*value);
}

struct F0Options {
  const char* path = nullptr;
  pitch::PitchParams params;
  int32_t channel = kDefaultChannel;
  bool automatic = false;
  bool limits_given = false;
};

std::optional<F0Options> parse_f0_args(Args args) {
  F0Options options;
  for (size_t i = 0; i < args.size(); ++i) {
    const char* arg = args[i];
    const bool min = std::strcmp(arg, "--min-f0") == 0;
    const bool max = std::strcmp(arg, "--max-f0") == 0;
    if (std::strcmp(arg, "--channel") == 0) {
      if (i + 1 == args.size()) return std::nullopt;
      const std::optional<int32_t> channel = parse_channel(args[++i]);
      if (!channel) return std::nullopt;
      options.channel = *channel;
    } else if (std::strcmp(arg, "--auto") == 0) {
      options.automatic = true;
    } else if (min || max) {
      options.limits_given = true;
      if (i + 1 == args.size()) return std::nullopt;
      const std::optional<float> hz = parse_hz(args[++i]);
      if (!hz) return std::nullopt;
      (min ? options.params.f0_floor : options.params.f0_ceiling) = *hz;
    } else if (arg[0] == '-' && arg[1] != '\0') {
      return std::nullopt;
    } else if (options.path == nullptr) {
      options.path = arg;
    } else {
      return std::nullopt;
    }
  }
  // The automatic settings choose both limits; given ones would be overruled.
  if (options.path == nullptr || (options.automatic && options.limits_given)) return std::nullopt;
  return options;
}

void print_rows(const FrameClock& clock, int32_t frames, const std::vector<float>& f0,
                const std::vector<float>& voicing, const std::vector<float>& rms,
                const std::vector<float>& peak) {
  const int decimals = time_decimals(clock);
  std::printf("frame,time,f0,voicing,rms,peak\n");
  for (int32_t f = 0; f < frames; ++f) {
    const float time = clock.seconds(f);
    std::printf("%d,%.*f,%.9g,%d,%.9g,%.9g\n", f, decimals, time, f0[f],
                static_cast<int>(voicing[f]), rms[f], peak[f]);
  }
}

int print_automatic(const VoiceDocument& d, const pitch::PitchParams& base,
                    platform::Reporting reporting) {
  const automatic::AutoAnalysis a =
      automatic::analyse_automatically(d.recording.signal, base, reporting);
  if (!a.ok) return 1;
  std::fprintf(stderr, "tavlenor-cli: %s\n", a.reason.c_str());
  report_unvoiced_analysis(d, a.f0);
  pitch::PitchParams used = base;
  used.f0_floor = a.f0_floor;
  used.f0_ceiling = a.f0_ceiling;
  print_rows(FrameClock(used, d.recording.signal.sample_rate), a.frame_count, a.f0, a.voicing,
             a.rms, a.peak);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int run_f0(Args args) {
  platform::SilentProgress unseen;
  return run_f0_reporting(args, unseen);
}

int run_f0_reporting(Args args, platform::ProgressReporter& progress) {
  const std::optional<F0Options> options = parse_f0_args(args);
  if (!options) return usage_error(f0_usage);

  Session session(&progress);
  if (!accept_wave_input(session, options->path)) return 1;
  const bool loaded = session.open([&options](VoiceDocument& d) {
    d.requested_channel = options->channel;
    return load_wave(d, options->path);
  });
  if (!loaded) return 1;
  const VoiceDocument* document = &session.document();
  report_channel_choice(*document);

  if (options->automatic) return print_automatic(*document, options->params, session.reporting());
  pitch::PitchTracker tracker;
  tracker.params = options->params;
  if (!tracker.run(session.reporting(), document->recording.signal)) return 1;
  const pitch::TrackerOutput& out = tracker.output;
  report_unvoiced_analysis(*document, out.f0);
  print_rows(FrameClock(tracker.params, document->recording.signal.sample_rate), out.frame_count,
             out.f0, out.voicing, out.rms, out.peak);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace tavlenor::cli
