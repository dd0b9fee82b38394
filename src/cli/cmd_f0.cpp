// tavlenor-cli f0 FILE.wav [--min-f0 HZ] [--max-f0 HZ] [--channel N|mix]: the tracker's output
// for a WAVE file as CSV, one row per frame (10 ms, or the tracker's step at the file's rate).

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>

#include "cli/commands.h"
#include "cli/csv_time.h"
#include "cli/session.h"
#include "cli/wave_input.h"
#include "core/text.h"
#include "core/wave.h"
#include "pitch/tracker.h"

namespace tavlenor::cli {

namespace {

constexpr const char* f0_usage = "f0 FILE.wav [--min-f0 HZ] [--max-f0 HZ] [--channel N|mix]";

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
    } else if (min || max) {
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
  if (options.path == nullptr) return std::nullopt;
  return options;
}

}  // namespace

int run_f0(Args args) {
  const std::optional<F0Options> options = parse_f0_args(args);
  if (!options) return usage_error(f0_usage);

  Session session;
  auto document = session.new_document();
  if (!document || !accept_wave_input(session, options->path)) return 1;
  document->requested_channel = options->channel;
  if (!load_wave(*document, options->path)) return 1;
  report_channel_choice(*document);

  pitch::PitchTracker tracker;
  tracker.params = options->params;
  if (!tracker.run(session.dialogs(), document->recording.signal)) return 1;

  const pitch::TrackerOutput& out = tracker.output;
  const FrameClock clock(tracker.params, document->recording.signal.sample_rate);
  const int decimals = time_decimals(clock);
  std::printf("frame,time,f0,voicing,rms,peak\n");
  for (int32_t f = 0; f < out.frame_count; ++f) {
    const float time = clock.seconds(f);
    std::printf("%d,%.*f,%.9g,%d,%.9g,%.9g\n", f, decimals, time, out.f0[f],
                static_cast<int>(out.voicing[f]), out.rms[f], out.peak[f]);
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace tavlenor::cli
