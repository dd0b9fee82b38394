// tavlenor-cli lyrics IN.tvl LYRICS.txt [--from N] -o OUT.tvl: splits the kana of a text file into
// morae and gives one to each syllable in time order, from the N-th syllable (as `list` counts
// them) or else from the first syllable without a lyric, then saves the project. A mora the kana
// table does not know is reported with its position, and nothing is saved; morae beyond the last
// syllable are counted.

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/file_roles.h"
#include "cli/session.h"
#include "cli/text_file.h"
#include "io/performance.h"

namespace tavlenor::cli {
namespace {

constexpr const char* kUsage = "lyrics IN.tvl LYRICS.txt [--from N] -o OUT.tvl";

struct LyricsOptions {
  const char* project_in = nullptr;
  const char* text = nullptr;
  const char* from = nullptr;
  const char* project_out = nullptr;
};

std::optional<LyricsOptions> parse(Args args) {
  LyricsOptions o;
  if (!scan_arguments(args, {{"-o", &o.project_out}, {"--from", &o.from}},
                      {&o.project_in, &o.text})) {
    return std::nullopt;
  }
  if (o.project_in == nullptr || o.text == nullptr || o.project_out == nullptr) return std::nullopt;
  return o;
}

}  // namespace

int run_lyrics(Args args) {
  const std::optional<LyricsOptions> o = parse(args);
  if (!o) return usage_error(kUsage);
  std::optional<int> from;
  if (o->from != nullptr && !(from = syllable_number(o->from))) {
    std::fprintf(stderr, "tavlenor-cli: '%s' is not a syllable number (1 for the first)\n",
                 o->from);
    return 2;
  }
  const std::optional<std::string> text = read_text(o->text);
  if (!text) return 1;
  Session session;
  if (!session.open_project(o->project_in)) return 1;
  const VoiceDocument& d = session.document();
  // The project itself may be rewritten: it has been read whole, and the save is atomic.
  if (!outputs_replace_no_input(
          {{o->text, "the lyrics file"}, {d.content.wave_path, "the project's recording"}},
          {{o->project_out, "the project to write"}})) {
    return 1;
  }
  Target kana;
  kana.text = *text;
  if (from) {
    const std::optional<int> entry = nth_syllable(d, *from);
    if (!entry) return 1;
    kana.syllable = *entry;
  }
  if (!session.apply(kFillLyrics, kana, o->text)) return 1;
  return session.save(o->project_out) ? 0 : 1;
}

}  // namespace tavlenor::cli
