#include "auto/document_steps.h"

#include <algorithm>
#include <span>

namespace tavlenor::automatic {

AutoAnalysis analyse_document(const VoiceDocument& d, platform::Reporting reporting) {
  const Analysis& used = d.content.analysis;
  pitch::PitchParams base;
  base.f0_floor = used.f0_floor;
  base.f0_ceiling = used.f0_ceiling;
  base.frame_period = used.frame_period;
  return analyse_automatically(d.recording.signal, base, reporting);
}

Analysis content_analysis(const AutoAnalysis& a, float frame_period) {
  Analysis analysis;
  analysis.f0_floor = a.f0_floor;
  analysis.f0_ceiling = a.f0_ceiling;
  analysis.frame_period = frame_period;
  analysis.frame_count = a.frame_count;
  analysis.f0_track = a.f0;
  analysis.f0_track.resize(static_cast<size_t>(std::max(a.frame_count, 0)), 0.0f);
  return analysis;
}

}  // namespace tavlenor::automatic

namespace tavlenor {

SyllableProposal propose_uncovered(const VoiceDocument& d) {
  const auto frames = static_cast<size_t>(std::max(readable_frames(d), 0));
  const SegmentationTracks tracks{std::span(d.content.analysis.f0_track).first(frames),
                                  std::span(d.content.analysis.volume_track).first(frames),
                                  frame_clock(d).interval()};
  return propose_syllables(tracks, occupied_ranges(d.content.syllables),
                           free_entries(d.content.syllables));
}

}  // namespace tavlenor
