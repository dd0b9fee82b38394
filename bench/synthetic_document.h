#pragma once
// A recording of `seconds` seconds, 44.1 kHz 16-bit mono, with envelopes and an analysis made up
// of slow waves (a tenth of the frames unvoiced): what the view benches draw from, without a file
// or a tracker run.

#include <cmath>
#include <memory>

#include "core/document.h"
#include "core/wave.h"
#include "ui/view_cache.h"

namespace tavlenor::bench {

struct SyntheticDocument {
  VoiceDocument document;
  ui::ViewSource source() const { return {document.recording, document.content.analysis}; }
};

// Fills `m` (a new one) for `seconds` seconds.
inline void fill_synthetic_document(SyntheticDocument& m, int seconds) {
  Recording& r = m.document.recording;
  const int32_t data_size = seconds * 88200;
  const EnvelopeGeometry g = envelope_geometry(data_size, 88200, 2);
  r.block_count = g.block_count;
  r.block_seconds = g.block_seconds;
  r.max_zoom = g.max_zoom;
  r.duration = static_cast<float>(seconds);
  r.envelope_high.resize(static_cast<size_t>(g.block_count));
  r.envelope_low.resize(static_cast<size_t>(g.block_count));
  for (int32_t j = 0; j < g.block_count; ++j) {
    const auto swing = static_cast<int>(64 * std::fabs(std::sin(j * 0.0007)));
    r.envelope_high[static_cast<size_t>(j)] = static_cast<uint8_t>(65 - swing);
    r.envelope_low[static_cast<size_t>(j)] = static_cast<uint8_t>(65 + swing);
  }
  Analysis& a = m.document.content.analysis;
  const int frames = seconds * 100 - 2;
  a.frame_count = frames;
  a.frame_period = 0.01f;
  a.f0_track.resize(frames);
  a.volume_track.resize(frames);
  for (int f = 0; f < frames; ++f) {
    a.f0_track[static_cast<size_t>(f)] = f % 50 < 10 ? 0.0f : 200.0f + 50.0f * std::sin(f * 0.01f);
    a.volume_track[static_cast<size_t>(f)] = static_cast<int8_t>(f % 73);
  }
}

inline std::unique_ptr<SyntheticDocument> synthetic_document(int seconds) {
  auto m = std::make_unique<SyntheticDocument>();
  fill_synthetic_document(*m, seconds);
  return m;
}

}  // namespace tavlenor::bench
