// The steps of the single commands, shared with convert's one-command pipeline.

#include "cli/steps.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "auto/document_steps.h"
#include "auto/lyric_fill.h"
#include "auto/morae.h"
#include "auto/segmentation.h"
#include "core/analysis.h"
#include "core/track_edits.h"
#include "core/wave.h"
#include "io/musicxml.h"
#include "io/performance.h"
#include "io/project.h"
#include "io/smf.h"
#include "io/ust.h"
#include "io/vsq.h"
#include "platform/files.h"

namespace tavlenor::cli {
namespace {

std::string plural(int count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// "12 syllables filled" and, when the alignment adjusted the syllables to the text,
// ", 2 split, 1 merged into the one before".
std::string fill_summary(const LyricFill& fill) {
  std::string line = plural(fill.filled, "syllable", "syllables") + " filled";
  if (fill.split > 0) line += ", " + std::to_string(fill.split) + " split";
  if (fill.merged > 0) line += ", " + std::to_string(fill.merged) + " merged into the one before";
  return line;
}

}  // namespace

bool open_wave_automatically(VoiceDocument& d, const char* path, Session& session) {
  // No analysis with the default limits first: the automatic one would replace it.
  if (!session.report(load_wave(d, path))) return false;
  const pitch::PitchParams defaults;
  const automatic::AutoAnalysis a =
      automatic::analyse_automatically(d.recording.signal, defaults, session.reporting());
  if (!a.ok) return false;
  std::fprintf(stderr, "tavlenor-cli: %s\n", a.reason.c_str());
  d.content.analysis = automatic::content_analysis(a, defaults.frame_period);
  d.content.analysis.volume_track.assign(d.content.analysis.f0_track.size(), 0);
  derive_volume(d);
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
  errno = 0;
  const CFile file(platform::open_file(path, "rb"));
  std::string text;
  if (file) {
    // One byte more than the limit tells a longer file (or an endless device) from one that fits.
    text.resize(kLongestTextFile + 1);
    text.resize(std::fread(text.data(), 1, text.size(), file.get()));
  }
  if (!file || std::ferror(file.get())) {
    std::fprintf(stderr, "tavlenor-cli: cannot read %s: %s\n", path, std::strerror(errno));
    return std::nullopt;
  }
  if (text.size() > kLongestTextFile) {
    std::fprintf(stderr,
                 "tavlenor-cli: %s is longer than 1 MiB, which is no lyrics file; nothing "
                 "was changed\n",
                 path);
    return std::nullopt;
  }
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
  const LyricFill fill = plan_document_fill(d, split.morae, first);
  apply_lyric_fill(d.content.syllables, fill);
  std::printf("%s\n", fill_summary(fill).c_str());
  if (fill.leftover_morae > 0) {
    const bool one = fill.leftover_morae == 1;
    std::fprintf(stderr, "tavlenor-cli: %d mora%s left over: no syllable for %s\n",
                 fill.leftover_morae, one ? "" : "e", one ? "it" : "them");
  }
  if (fill.kept_lyrics > 0) {
    const bool one = fill.kept_lyrics == 1;
    std::fprintf(stderr, "tavlenor-cli: %d syllable%s got no mora and keep%s %s lyric%s\n",
                 fill.kept_lyrics, one ? "" : "s", one ? "s" : "", one ? "its" : "their",
                 one ? "" : "s");
  }
  if (fill.left_without > 0) {
    const bool one = fill.left_without == 1;
    std::fprintf(stderr, "tavlenor-cli: %d syllable%s got no mora and stay%s without a lyric\n",
                 fill.left_without, one ? "" : "s", one ? "s" : "");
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

void report_unwritten_notes(const VoiceDocument& d, Exporter exporter) {
  // The formats with note bins of their own; the others write every note as sung.
  std::string text;
  if (exporter == export_vsq) text = vsq_range_report(d);
  if (exporter == export_smf) text = smf_range_report(d);
  if (!text.empty()) std::fprintf(stderr, "tavlenor-cli: %s\n", text.c_str());
}

}  // namespace tavlenor::cli
