#include "support/document_fixture.h"

#include <cstring>

#include "core/wave.h"
#include "pitch/tracker.h"

namespace tavlenor::testing {

void default_limits(Analysis& analysis) {
  const pitch::PitchParams defaults;
  analysis.f0_floor = defaults.f0_floor;
  analysis.f0_ceiling = defaults.f0_ceiling;
  analysis.frame_period = defaults.frame_period;
}

int32_t frames_of_recording(uint32_t rate, int32_t data_bytes, uint16_t block_align,
                            const pitch::PitchParams& params) {
  const EnvelopeGeometry g = envelope_geometry(data_bytes, rate * block_align, block_align);
  const auto capacity = static_cast<int32_t>(g.sample_capacity);
  return pitch::frames_of_run(params, static_cast<int32_t>(rate), 0, capacity, capacity);
}

void put_syllable(VoiceDocument& document, int entry, int32_t start, int32_t end,
                  const char* lyric) {
  Syllable s;
  s.start_frame = start;
  s.end_frame = end;
  std::memcpy(s.lyric, lyric, strnlen(lyric, sizeof s.lyric - 1));
  document.content.syllables.put(entry, s);
}

std::unique_ptr<VoiceDocument> FakePorts::started_document(DocumentListener* listener) {
  return std::make_unique<VoiceDocument>(ports(listener));
}

}  // namespace tavlenor::testing
