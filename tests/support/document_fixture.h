#pragma once
// Fresh documents on fake ports.

#include <memory>

#include "core/document.h"
#include "support/fake_dialogs.h"
#include "support/fake_sound.h"
#include "support/manual_clock.h"

namespace tavlenor::testing {

// Gives `analysis` the limits and frame period of the tracker's defaults, as an analysis made
// with them has.
void default_limits(Analysis& analysis);

// The frames an analysis with `params` (the tracker's defaults unless given) makes of a recording
// of `data_bytes` bytes of samples at `rate` with `block_align` bytes per sample frame (16-bit
// mono unless given): the frame count a project of that recording holds.
int32_t frames_of_recording(uint32_t rate, int32_t data_bytes, uint16_t block_align = 2,
                            const pitch::PitchParams& params = {});

// Puts an occupied entry straight into the document's syllable table (the lyric cut to 9 bytes).
void put_syllable(VoiceDocument& document, int entry, int32_t start, int32_t end,
                  const char* lyric = "");

struct FakePorts {
  FakeDialogs dialogs;
  FakeSoundSystem sound;
  ManualClock clock;

  DocumentPorts ports(DocumentListener* listener = nullptr) {
    return {&dialogs, &dialogs, listener};
  }
  // A document reporting through the fake dialogs, as the shell makes them.
  std::unique_ptr<VoiceDocument> started_document(DocumentListener* listener = nullptr);
};

}  // namespace tavlenor::testing
