#include "auto/document_steps.h"

#include <algorithm>
#include <optional>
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

namespace {

// The document's tracks, with the evidence of its signal when the samples are there (a project
// opened only to be listed or exported has none).
struct DocumentTracks {
  std::optional<NoteEvidence> evidence;
  SegmentationTracks tracks;
};

DocumentTracks tracks_of(const VoiceDocument& d) {
  const auto frames = static_cast<size_t>(std::max(readable_frames(d), 0));
  const FrameClock clock = frame_clock(d);
  DocumentTracks t;
  if (d.recording.signal.held() > 0)
    t.evidence =
        measure_note_evidence(d.recording.signal, clock.step(), static_cast<int32_t>(frames));
  t.tracks = {std::span(d.content.analysis.f0_track).first(frames),
              std::span(d.content.analysis.volume_track).first(frames), clock.interval(),
              t.evidence ? &*t.evidence : nullptr};
  return t;
}

}  // namespace

SyllableProposal propose_uncovered(const VoiceDocument& d) {
  const DocumentTracks t = tracks_of(d);
  return propose_syllables(t.tracks, occupied_ranges(d.content.syllables),
                           free_entries(d.content.syllables));
}

LyricFill plan_document_fill(const VoiceDocument& d, std::span<const Mora> morae, int first) {
  const SyllableTable& table = d.content.syllables;
  const std::vector<int> order = syllables_to_fill(table, first);
  std::vector<FrameRange> ranges;
  for (int i : order) {
    const Syllable& s = table[static_cast<size_t>(i)];
    ranges.push_back({s.start_frame, s.end_frame});
  }
  const DocumentTracks t = tracks_of(d);
  const std::vector<SyllableEvidence> evidence =
      t.tracks.f0.empty() ? std::vector<SyllableEvidence>{} : describe_syllables(t.tracks, ranges);
  return plan_lyric_fill(table, morae, first, evidence);
}

}  // namespace tavlenor
