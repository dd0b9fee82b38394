#include "support/document_fixture.h"

#include <cstring>

namespace tavlenor::testing {

void default_limits(Analysis& analysis) {
  const pitch::PitchParams defaults;
  analysis.f0_floor = defaults.f0_floor;
  analysis.f0_ceiling = defaults.f0_ceiling;
  analysis.frame_period = defaults.frame_period;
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
