// The steps of the single commands, shared with convert's one-command pipeline.

#include "cli/steps.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "auto/document_steps.h"
#include "auto/lyric_fill.h"
#include "auto/morae.h"
#include "auto/segmentation.h"
#include "core/analysis.h"
#include "core/track_edits.h"
#include "io/musicxml.h"
#include "io/performance.h"
#include "io/project.h"
#include "io/smf.h"
#include "io/ust.h"
#include "io/vsq.h"
#include "platform/files.h"

namespace tavlenor::cli {

bool analyse_automatically(VoiceDocument& d, platform::Dialogs& dialogs) {
  // Starts from the analysis open_wave has just made, with the tracker's default parameters.
  const automatic::AutoAnalysis a = automatic::analyse_document(d, dialogs);
  if (!a.ok) return false;
  std::fprintf(stderr, "tavlenor-cli: %s\n", a.reason.c_str());
  adopt_analysis(d, automatic::content_analysis(a, d.content.analysis.frame_period));
  return true;
}

void segment_uncovered(VoiceDocument& d) {
  const SyllableProposal proposal = propose_uncovered(d);
  const int added = add_syllables(d.content.syllables, proposal.ranges);
  std::printf("%d syllable%s added\n", added, added == 1 ? "" : "s");
  if (proposal.left_out > 0) {
    std::fprintf(stderr, "tavlenor-cli: %d more proposed syllable%s left out: the table holds %d\n",
                 proposal.left_out, proposal.left_out == 1 ? "" : "s", kSyllableCapacity);
  }
}

std::optional<std::string> read_text(const char* path) {
  std::ifstream in(platform::native_path(path), std::ios::binary);
  if (!in) return std::nullopt;
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  return text;
}

bool fill_lyrics(VoiceDocument& d, const char* text_name, const std::string& text,
                 std::optional<int> from) {
  const MoraSplit split = split_morae(text);
  if (split.refusal) {
    std::fprintf(stderr, "%s: character %d: '%s': %s; nothing was changed\n", text_name,
                 split.refusal->position, split.refusal->text.c_str(),
                 split.refusal->reason.c_str());
    return false;
  }
  const std::vector<int> order = syllables_in_time_order(d);
  int first = -1;
  if (from) {
    if (*from > static_cast<int>(order.size())) {
      std::fprintf(stderr, "tavlenor-cli: the project has %zu syllable%s, not %d\n", order.size(),
                   order.size() == 1 ? "" : "s", *from);
      return false;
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
  return true;
}

Exporter exporter_for(std::string_view path) {
  const auto ends_with = [path](std::string_view extension) {
    if (path.size() <= extension.size()) return false;
    const std::string_view tail = path.substr(path.size() - extension.size());
    return std::equal(tail.begin(), tail.end(), extension.begin(), [](char a, char b) {
      return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
    });
  };
  if (ends_with(".vsq")) return export_vsq;
  if (ends_with(".mid") || ends_with(".midi")) return export_smf;
  if (ends_with(".musicxml") || ends_with(".mxl")) return export_musicxml;
  if (ends_with(".ust")) return export_ust;
  return nullptr;
}

}  // namespace tavlenor::cli
