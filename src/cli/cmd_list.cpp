// tavlenor-cli list IN.tvl: prints the project's syllables in time order as "start end lyric"
// lines (seconds, the lyric in UTF-8, left out when the syllable has none): the lyrics file that
// `syllables` reads.

#include <cstdio>
#include <string>

#include "cli/commands.h"
#include "cli/csv_time.h"
#include "cli/session.h"
#include "io/performance.h"
#include "platform/cp932.h"

namespace tavlenor::cli {

int run_list(Args args) {
  if (args.size() != 1 || std::string_view(args[0]).starts_with("-")) {
    return usage_error("list IN.tvl");
  }
  Session session;
  if (!session.open_project(args[0])) return 1;
  const VoiceDocument& d = session.document();
  const FrameClock clock = frame_clock(d);
  const int decimals = time_decimals(clock);
  for (int index : syllables_in_time_order(d)) {
    const Syllable& s = d.content.syllables[static_cast<size_t>(index)];
    // The loader accepts only lyrics that pass the lyric check, so every one decodes.
    const std::string lyric = platform::cp932_to_utf8(s.lyric).value_or("");
    std::printf("%.*f %.*f%s%s\n", decimals, static_cast<double>(clock.seconds(s.start_frame)),
                decimals, static_cast<double>(clock.seconds(s.end_frame)), lyric.empty() ? "" : " ",
                lyric.c_str());
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace tavlenor::cli
