#pragma once
// The undo history of a document's content: whole Content snapshots, the state before each step
// on the undo side and the state an undo left on the redo side, each with the name of its step
// (what the edit menu's undo and redo items say). The snapshots together hold at
// most a byte budget (64 MiB by default); when a new step would exceed it, the oldest undo steps
// are dropped first. A step larger than the whole budget is not kept at all.

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

#include "core/content.h"

namespace tavlenor {

inline constexpr size_t kDefaultHistoryBytes = size_t{64} << 20;

// The bytes a snapshot of `content` holds.
size_t snapshot_bytes(const Content& content);

class ContentHistory {
 public:
  explicit ContentHistory(size_t byte_budget = kDefaultHistoryBytes) : budget_(byte_budget) {}

  // A step named `name` was made: `before` is the content it started from. Clears the redo side.
  void record(Content before, std::string name = {});
  // Replaces `current` with the state before the last step; false when there is none.
  bool undo(Content& current);
  // Replaces `current` with the state the last undo left; false when there is none.
  bool redo(Content& current);

  bool can_undo() const { return !undo_.empty(); }
  bool can_redo() const { return !redo_.empty(); }
  // The names of the steps the next undo and redo take back and make again; empty when none.
  std::string_view undo_name() const;
  std::string_view redo_name() const;
  void clear();
  size_t held_bytes() const { return held_; }

 private:
  struct Step {
    Content snapshot;
    std::string name;
  };
  void push(std::deque<Step>& side, Step step);
  void pop_back(std::deque<Step>& side);
  Step take_back(std::deque<Step>& side);
  void drop_oldest_until_fits(size_t extra);

  size_t budget_;
  size_t held_ = 0;
  std::deque<Step> undo_;  // oldest first
  std::deque<Step> redo_;  // oldest first; the next redo is the back
};

}  // namespace tavlenor
