// tavlenor-cli lyrics IN.tvl LYRICS.txt [--from N] -o OUT.tvl: splits the kana of a text file into
// morae and gives one to each syllable in time order, from the N-th syllable (as `list` counts
// them) or else from the first syllable without a lyric, then saves the project. A mora the kana
// table does not know is reported with its position, and nothing is saved; morae beyond the last
// syllable are counted.

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "auto/lyric_fill.h"
#include "auto/morae.h"
#include "cli/commands.h"
#include "cli/session.h"
#include "io/performance.h"
#include "io/project.h"
#include "platform/files.h"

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
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view a = args[i];
    const char** target = a == "-o" ? &o.project_out : a == "--from" ? &o.from : nullptr;
    if (target != nullptr) {
      if (i + 1 >= args.size() || *target != nullptr) return std::nullopt;
      *target = args[++i];
    } else if (a.starts_with("-")) {
      return std::nullopt;
    } else if (o.project_in == nullptr) {
      o.project_in = args[i];
    } else if (o.text == nullptr) {
      o.text = args[i];
    } else {
      return std::nullopt;
    }
  }
  if (o.project_in == nullptr || o.text == nullptr || o.project_out == nullptr) return std::nullopt;
  return o;
}

// A syllable number counted from 1.
std::optional<int> syllable_number(const char* text) {
  int n = 0;
  const std::string_view s = text;
  const auto [rest, error] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (error != std::errc{} || rest != s.data() + s.size() || n < 1) return std::nullopt;
  return n;
}

std::optional<std::string> read_text(const char* path) {
  std::ifstream in(platform::native_path(path), std::ios::binary);
  if (!in) return std::nullopt;
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  return text;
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
  if (!text) {
    std::fprintf(stderr, "tavlenor-cli: cannot read %s\n", o->text);
    return 1;
  }
  Session session;
  auto document = session.new_document();
  // Nothing here runs the tracker: the recording is re-attached without its signal.
  if (document) document->keep_signal = false;
  if (!document || !load_project(*document, o->project_in)) return 1;
  VoiceDocument& d = *document;

  const MoraSplit split = split_morae(*text);
  if (split.refusal) {
    std::fprintf(stderr, "%s: character %d: '%s': %s; nothing was changed\n", o->text,
                 split.refusal->position, split.refusal->text.c_str(),
                 split.refusal->reason.c_str());
    return 1;
  }
  const std::vector<int> order = syllables_in_time_order(d);
  int first = -1;
  if (from) {
    if (*from > static_cast<int>(order.size())) {
      std::fprintf(stderr, "tavlenor-cli: the project has %zu syllable%s, not %d\n", order.size(),
                   order.size() == 1 ? "" : "s", *from);
      return 1;
    }
    first = order[static_cast<size_t>(*from - 1)];
  }
  const LyricFill fill = plan_lyric_fill(d.content.syllables, split.morae, first);
  apply_lyric_fill(d.content.syllables, fill);
  const size_t filled = fill.assignments.size();
  std::printf("%zu syllable%s filled\n", filled, filled == 1 ? "" : "s");
  if (fill.leftover_morae > 0) {
    const bool one = fill.leftover_morae == 1;
    std::fprintf(stderr, "tavlenor-cli: %d mora%s left over: no syllable for %s\n",
                 fill.leftover_morae, one ? "" : "e", one ? "it" : "them");
  }
  if (fill.syllables_without > 0) {
    const bool one = fill.syllables_without == 1;
    std::fprintf(stderr, "tavlenor-cli: %d syllable%s got no mora and keep%s %s lyric%s\n",
                 fill.syllables_without, one ? "" : "s", one ? "s" : "", one ? "its" : "their",
                 one ? "" : "s");
  }
  return save_project(d, o->project_out) ? 0 : 1;
}

}  // namespace tavlenor::cli
