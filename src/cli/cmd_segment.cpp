// tavlenor-cli segment IN.tvl -o OUT.tvl: proposes syllables (without lyrics) over the voiced
// parts of the recording that no syllable covers yet, one per sung note, and saves the project.
// The syllables already there are kept as they are.

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "auto/segmentation.h"
#include "cli/commands.h"
#include "cli/session.h"
#include "io/project.h"

namespace tavlenor::cli {

int run_segment(Args args) {
  constexpr const char* kUsage = "segment IN.tvl -o OUT.tvl";
  const char* project_in = nullptr;
  const char* project_out = nullptr;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view a = args[i];
    if (a == "-o" && i + 1 < args.size() && project_out == nullptr) {
      project_out = args[++i];
    } else if (a.starts_with("-") || project_in != nullptr) {
      return usage_error(kUsage);
    } else {
      project_in = args[i];
    }
  }
  if (project_in == nullptr || project_out == nullptr) return usage_error(kUsage);

  Session session;
  auto document = session.new_document();
  // Nothing here runs the tracker: the recording is re-attached without its signal.
  if (document) document->keep_signal = false;
  if (!document || !load_project(*document, project_in)) return 1;
  VoiceDocument& d = *document;
  const auto frames = static_cast<size_t>(std::max(readable_frames(d), 0));
  const SegmentationTracks tracks{std::span(d.content.analysis.f0_track).first(frames),
                                  std::span(d.content.analysis.volume_track).first(frames),
                                  frame_clock(d).interval()};
  const SyllableProposal proposal = propose_syllables(tracks, occupied_ranges(d.content.syllables),
                                                      free_entries(d.content.syllables));
  const int added = add_syllables(d.content.syllables, proposal.ranges);
  std::printf("%d syllable%s added\n", added, added == 1 ? "" : "s");
  if (proposal.left_out > 0) {
    std::fprintf(stderr, "tavlenor-cli: %d more proposed syllable%s left out: the table holds %d\n",
                 proposal.left_out, proposal.left_out == 1 ? "" : "s", kSyllableCapacity);
  }
  return save_project(d, project_out) ? 0 : 1;
}

}  // namespace tavlenor::cli
