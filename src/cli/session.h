#pragma once
// What every command of the command-line tool needs: console dialogs, progress nobody sees, and a
// fresh document.

#include <memory>

#include "core/document.h"
#include "core/result.h"
#include "platform/console_dialogs.h"

namespace tavlenor::cli {

class Session {
 public:
  // A new document reporting through the console, ready for one load.
  std::unique_ptr<VoiceDocument> new_document(DocumentListener* listener = nullptr);

  platform::ConsoleDialogs& dialogs() { return dialogs_; }
  // Prints the messages of `result` as the console shows messages; whether it is done.
  bool report(const Result& result);
  // Where an analysis reports: no progress, messages on the console.
  platform::Reporting reporting() { return {progress_, dialogs_}; }

 private:
  platform::ConsoleDialogs dialogs_;
  platform::SilentProgress progress_;
};

}  // namespace tavlenor::cli
