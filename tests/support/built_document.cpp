#include "support/built_document.h"

namespace tavlenor::testing {

std::unique_ptr<VoiceDocument> document_with_tracks(FakePorts& fakes, int frames, int blocks,
                                                    float block_seconds) {
  auto d = fakes.started_document();
  Analysis& a = d->content.analysis;
  a.frame_count = frames;
  default_limits(a);
  a.f0_track.assign(static_cast<size_t>(frames), 0.0f);
  a.volume_track.assign(static_cast<size_t>(frames), 0);
  Recording& r = d->recording;
  r.block_count = blocks;
  r.block_seconds = block_seconds;
  r.envelope_high.assign(static_cast<size_t>(blocks), 65);
  r.envelope_low.assign(static_cast<size_t>(blocks), 65);
  return d;
}

}  // namespace tavlenor::testing
