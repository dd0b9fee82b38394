#pragma once
// Started documents on fake ports.

#include <memory>

#include "core/document.h"
#include "support/fake_dialogs.h"
#include "support/fake_sound.h"
#include "support/manual_clock.h"

namespace tavlenor::testing {

struct FakePorts {
  FakeDialogs dialogs;
  FakeSoundSystem sound;
  ManualClock clock;

  DocumentPorts ports(DocumentListener* listener = nullptr) {
    return {&dialogs, &sound, &clock, listener};
  }
  // A set-up document with its stream state cleared, as the shell makes them.
  std::unique_ptr<VoiceDocument> started_document(DocumentListener* listener = nullptr);
};

}  // namespace tavlenor::testing
