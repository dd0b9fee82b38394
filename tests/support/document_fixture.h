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
