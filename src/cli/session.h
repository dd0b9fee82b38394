#pragma once
// What every command of the command-line tool works through: an edit session whose documents
// report on the console (no progress, the tracker's messages on stderr), and the console's way of
// showing results.

#include <optional>

#include "core/document.h"
#include "core/result.h"
#include "edit/operations.h"
#include "edit/session.h"
#include "platform/console_dialogs.h"
#include "platform/progress.h"

namespace tavlenor::cli {

class Session {
 public:
  // Analyses report to `progress` (a test's observer); by default to no one.
  explicit Session(platform::ProgressReporter* progress = nullptr);
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Opens the document `load` fills; false after its message.
  bool open(const EditSession::Load& load);
  // Opens a project as the program opens it, its recording re-attached from the stored path.
  // Nothing the project commands do reads the samples: the recording is checked by its header.
  bool open_project(const char* path);
  // The open document; only after a successful open.
  const VoiceDocument& document() const { return *edit_.document(); }

  // Applies `operation` and prints what it tells; false when it was refused. `text_name` names
  // the file a text for it came from, for the messages about that text.
  bool apply(const Operation& operation, Target& target, const char* text_name = nullptr);
  // The same without printing anything: the result is the caller's to report.
  Result apply_quietly(const Operation& operation, Target& target);
  // Saves the project to `path`; false after the message.
  bool save(const char* path);

  // Prints the messages of `result`: those of the automatic steps and the lyrics in the tool's own
  // words, on stdout (what was done) or stderr (what was left out or refused), every other one as
  // the console shows the program's messages. Whether the result is done.
  bool report(const Result& result, const char* text_name = nullptr);

  platform::ConsoleDialogs& dialogs() { return dialogs_; }
  // Where an analysis reports: no progress shown, messages on the console.
  platform::Reporting reporting() { return {*progress_, dialogs_}; }

 private:
  platform::ConsoleDialogs dialogs_;
  platform::SilentProgress silent_;
  platform::ProgressReporter* progress_;
  EditSession edit_;
};

// The table entry of the `n`-th syllable in time order (1 for the first), as `list` counts them;
// nothing, after saying how many there are, when there is no such syllable.
std::optional<int> nth_syllable(const VoiceDocument& document, int n);

}  // namespace tavlenor::cli
