#include "auto/document_steps.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "auto/note_evidence.h"
#include "core/wave.h"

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
  // Forces the track to exactly frame_count entries: missing ones become unvoiced (0), and a
  // negative count gives an empty track.
  analysis.f0_track.resize(static_cast<size_t>(std::max(a.frame_count, 0)), 0.0f);
  return analysis;
}

}  // namespace tavlenor::automatic

namespace tavlenor {

namespace {

// Evidence is measured this far (seconds) on either side of the frames a step decides about: the
// onset evidence compares a frame's spectral change with that of the voice 0.3 s around it.
constexpr float kEvidenceMargin = 0.4f;

// The evidence of the document's recording that covers `needed`: the one kept from an earlier
// step when it does; otherwise measured and kept, over the whole recording when its samples are
// in memory (one measurement serves every later step), else over the frames needed, read from the
// recording's file (a project opened without its samples reads only those). None without a
// signal to measure.
std::shared_ptr<const NoteEvidence> evidence_for(const VoiceDocument& d,
                                                 std::span<const FrameRange> needed,
                                                 int32_t frames) {
  const FrameClock clock = frame_clock(d);
  const std::vector<FrameRange> wanted = widened(
      needed, static_cast<int32_t>(std::lround(kEvidenceMargin / clock.interval())), frames);
  const std::shared_ptr<const NoteEvidence>& kept = d.note_evidence;
  if (kept != nullptr && kept->step == clock.step() &&
      kept->size() == static_cast<size_t>(frames) && kept->covers(wanted)) {
    return kept;
  }
  const pitch::SignalBuffer& signal = d.recording.signal;
  if (signal.held() > 0) {
    d.note_evidence =
        std::make_shared<const NoteEvidence>(measure_note_evidence(signal, clock.step(), frames));
    return d.note_evidence;
  }
  if (wanted.empty()) return nullptr;
  RecordingSamples file(d);
  if (!file.is_open()) return nullptr;
  std::vector<int16_t> whole;
  SignalSource source;
  source.sample_rate = signal.sample_rate;
  source.samples = signal.sample_count;
  source.read = [&file, &whole](int64_t first, int32_t count, float* out) {
    whole.resize(static_cast<size_t>(count));
    if (!file.read(first, count, whole.data())) return false;
    std::copy(whole.begin(), whole.end(), out);
    return true;
  };
  std::optional<NoteEvidence> measured =
      measure_note_evidence(source, clock.step(), frames, wanted);
  if (!measured) return nullptr;
  d.note_evidence = std::make_shared<const NoteEvidence>(std::move(*measured));
  return d.note_evidence;
}

// The document's tracks, with the evidence of its recording about `needed`.
struct DocumentTracks {
  std::shared_ptr<const NoteEvidence> evidence;
  SegmentationTracks tracks;
};

DocumentTracks tracks_of(const VoiceDocument& d, std::span<const FrameRange> needed) {
  const int32_t frames = std::max(readable_frames(d), 0);
  const auto count = static_cast<size_t>(frames);
  DocumentTracks t;
  t.evidence = evidence_for(d, needed, frames);
  t.tracks = {std::span(d.content.analysis.f0_track).first(count),
              std::span(d.content.analysis.volume_track).first(count), frame_clock(d).interval(),
              t.evidence.get()};
  return t;
}

// The voiced frames no syllable covers, as runs.
std::vector<FrameRange> uncovered_voice(const VoiceDocument& d) {
  const auto frames = static_cast<size_t>(std::max(readable_frames(d), 0));
  std::vector<bool> covered(frames, false);
  for (const FrameRange& r : occupied_ranges(d.content.syllables))
    for (int32_t f = std::max(r.start, 0);
         f < std::min<int32_t>(r.end, static_cast<int32_t>(frames)); ++f)
      covered[static_cast<size_t>(f)] = true;
  std::vector<FrameRange> runs;
  for (size_t f = 0; f < frames; ++f) {
    if (covered[f] || !(d.content.analysis.f0_track[f] > 0)) continue;
    const auto at = static_cast<int32_t>(f);
    if (!runs.empty() && runs.back().end == at)
      runs.back().end = at + 1;
    else
      runs.push_back({at, at + 1});
  }
  return runs;
}

}  // namespace

SyllableProposal propose_uncovered(const VoiceDocument& d) {
  const DocumentTracks t = tracks_of(d, uncovered_voice(d));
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
  const DocumentTracks t = tracks_of(d, ranges);
  const std::vector<SyllableEvidence> evidence =
      t.tracks.f0.empty() ? std::vector<SyllableEvidence>{} : describe_syllables(t.tracks, ranges);
  return plan_lyric_fill(table, morae, first, evidence);
}

}  // namespace tavlenor
