// The lyrics file of `tavlenor-cli syllables` on any bytes: every line is registered or reported,
// and what ends up in the syllable table obeys the registration rules.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "cli/lyrics_file.h"
#include "core/lyric.h"
#include "fuzz_support.h"
#include "support/document_fixture.h"

using namespace tavlenor;

namespace {

constexpr int32_t kFrames = 3000;  // a recording of 30 s

// A document with frames but no recording: all that registration looks at.
std::unique_ptr<VoiceDocument> frames_only(testing::FakePorts& fakes) {
  auto d = fakes.started_document();
  d->content.analysis.frame_count = kFrames;
  testing::default_limits(d->content.analysis);
  d->content.analysis.f0_track.assign(kFrames, 0.0f);
  d->content.analysis.volume_track.assign(kFrames, 0);
  return d;
}

void check_table(const VoiceDocument& d) {
  for (size_t i = 0; i < kSyllableCapacity; ++i) {
    const Syllable& s = d.content.syllables[i];
    if (!s.occupied()) continue;
    fuzz::require(s.start_frame < s.end_frame && s.end_frame <= kFrames - 1,
                  "a syllable out of range");
    fuzz::require(!lyric_refusal(s.lyric), "a lyric registration would refuse");
    for (size_t j = i + 1; j < kSyllableCapacity; ++j) {
      const Syllable& t = d.content.syllables[j];
      if (!t.occupied()) continue;
      fuzz::require(s.end_frame <= t.start_frame || t.end_frame <= s.start_frame,
                    "overlapping syllables");
    }
  }
}

// One document for the whole run (setting one up costs more than a registration): its table is
// emptied before every input.
struct Harness {
  testing::FakePorts fakes;
  std::unique_ptr<VoiceDocument> document = frames_only(fakes);

  VoiceDocument* emptied() {
    fakes.dialogs.clear();
    document->content.syllables.clear();
    return document.get();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Harness recording;
  testing::FakePorts& fakes = recording.fakes;
  VoiceDocument* document = recording.emptied();

  std::istringstream lyrics(std::string(reinterpret_cast<const char*>(data), size));
  // Each line registered as the register button does, on the harness's document.
  const auto refused = cli::register_lyrics(
      lyrics, [document](Target& target) { return kRegisterSyllable.run(*document, target); });
  fuzz::require(fakes.dialogs.messages.empty(), "a registration message reached the dialogs");
  int previous = 0;
  for (const cli::RefusedLine& line : refused) {
    fuzz::require(line.number > previous && !line.reason.empty(), "refused lines out of order");
    previous = line.number;
  }
  check_table(*document);
  return 0;
}
