#pragma once
// What every command of the command-line tool needs: console dialogs, a silent sound device and a
// started document.

#include <memory>

#include "core/document.h"
#include "platform/clock.h"
#include "platform/console_dialogs.h"
#include "platform/silent_sound.h"

namespace tavlenor::cli {

class Session {
 public:
  Session() : sound_(clock_) {}

  // A new document, set up and ready for one load; nothing when the set-up failed (its message has
  // been printed).
  std::unique_ptr<VoiceDocument> new_document(DocumentListener* listener = nullptr);

  platform::ConsoleDialogs& dialogs() { return dialogs_; }

 private:
  platform::ConsoleDialogs dialogs_;
  platform::SteadyClock clock_;
  platform::SilentSoundSystem sound_;
};

}  // namespace tavlenor::cli
