#include "built_document.h"

namespace tavlenor::testing {

std::unique_ptr<VoiceDocument> document_with_tracks(FakePorts& fakes, int frames, int blocks,
                                                    float block_seconds) {
  auto d = fakes.started_document();
  d->tracker = std::make_unique<pitch::PitchTracker>();
  d->tracker->output.frame_count = frames;
  d->f0_track.assign(static_cast<size_t>(frames), 0.0f);
  d->volume_track.assign(static_cast<size_t>(frames), 0);
  d->block_count = blocks;
  d->block_seconds = block_seconds;
  d->envelope_high.assign(static_cast<size_t>(blocks), 65);
  d->envelope_low.assign(static_cast<size_t>(blocks), 65);
  return d;
}

}  // namespace tavlenor::testing
