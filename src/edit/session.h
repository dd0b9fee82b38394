#pragma once
// One piece of work: at most one open document, the undo history of its content and the content
// as it was last loaded or saved. Every change of the content goes through apply: one operation,
// one named step of the history (when the content changed), one result. The session shows
// nothing; the window and the command-line tool show the results, each in its own way.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "core/content.h"
#include "core/document.h"
#include "core/history.h"
#include "core/result.h"
#include "edit/operations.h"

namespace tavlenor {

// What an application of an operation did.
struct Applied {
  Result result;
  bool changed = false;  // the content differs from before: one more step of the history
};

class EditSession {
 public:
  // Every document the session opens reports through `ports` (the tracker's progress and
  // messages, the F0 limits of a new analysis). `history_bytes` bounds the undo history.
  explicit EditSession(const DocumentPorts& ports = {},
                       size_t history_bytes = kDefaultHistoryBytes);

  using Load = std::function<Result(VoiceDocument&)>;
  // Opens a fresh document that `load` fills. Done: it replaces the open one, its content is the
  // saved one and the history is empty. Otherwise (a failure, a cancel) the document that was
  // open stays as it was, with its history.
  Result open(const Load& load);
  void close();

  // The open document, null without one. Its content changes only through apply (and undo/redo).
  const VoiceDocument* document() const { return document_.get(); }

  // Runs `operation` on the document for `target` (which it may update: a new syllable selected)
  // when the document is open and the operation's need is met; otherwise nothing happens and the
  // result is not done, with nothing to tell. A change of the content is one step named after the
  // operation, unless a step is open.
  Applied apply(const Operation& operation, Target& target);

  // A change made of many applications (a drag of a syllable's edge): the applications between
  // begin_step and end_step make one step, named after `operation`. Undo and redo wait meanwhile.
  void begin_step();
  // True when the content changed since begin_step.
  bool end_step(const Operation& operation);
  // Closes the open step by putting the content back as it was at begin_step: no step is made
  // (the user declined what the applications did).
  void cancel_step();
  bool step_open() const { return step_before_.has_value(); }

  bool can_undo() const { return history_.can_undo(); }
  bool can_redo() const { return history_.can_redo(); }
  // The names of the steps undo and redo would take back and make again; empty when none.
  std::string_view undo_name() const { return history_.undo_name(); }
  std::string_view redo_name() const { return history_.redo_name(); }
  // False when there was nothing to undo or redo, or a step is open.
  bool undo();
  bool redo();

  // A number that changes whenever the content may have changed (an open or close, an
  // application, an undo or redo): what was worked out from the content for an earlier revision
  // is worked out again.
  uint64_t revision() const { return revision_; }

  // Whether the content differs from what was last loaded or saved.
  bool modified() const;
  // Saves the document as a project at `path`; once done, the content saved is the file's.
  Result save(const char* path);
  // The work is in no file (only a recovery file holds it): modified until it is saved.
  void mark_unsaved();

 private:
  DocumentPorts ports_;
  std::unique_ptr<VoiceDocument> document_;
  ContentHistory history_;
  Content saved_;
  std::optional<Content> step_before_;
  uint64_t revision_ = 0;
};

}  // namespace tavlenor
