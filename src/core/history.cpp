#include "core/history.h"

#include <utility>

namespace tavlenor {

size_t snapshot_bytes(const Content& content) {
  const Analysis& a = content.analysis;
  return sizeof(Content) + a.f0_track.capacity() * sizeof(float) +
         a.volume_track.capacity() * sizeof(int8_t);
}

void ContentHistory::record(Content before) {
  while (!redo_.empty()) pop_back(redo_);
  push(undo_, std::move(before));
}

bool ContentHistory::undo(Content& current) {
  if (undo_.empty()) return false;
  Content previous = take_back(undo_);
  push(redo_, std::move(current));
  current = std::move(previous);
  return true;
}

bool ContentHistory::redo(Content& current) {
  if (redo_.empty()) return false;
  Content next = take_back(redo_);
  push(undo_, std::move(current));
  current = std::move(next);
  return true;
}

void ContentHistory::clear() {
  undo_.clear();
  redo_.clear();
  held_ = 0;
}

void ContentHistory::push(std::deque<Content>& side, Content snapshot) {
  const size_t bytes = snapshot_bytes(snapshot);
  if (bytes > budget_) return;
  drop_oldest_until_fits(bytes);
  held_ += bytes;
  side.push_back(std::move(snapshot));
}

void ContentHistory::pop_back(std::deque<Content>& side) {
  held_ -= snapshot_bytes(side.back());
  side.pop_back();
}

Content ContentHistory::take_back(std::deque<Content>& side) {
  // Counted before the move: a moved-from snapshot holds no tracks.
  held_ -= snapshot_bytes(side.back());
  Content snapshot = std::move(side.back());
  side.pop_back();
  return snapshot;
}

void ContentHistory::drop_oldest_until_fits(size_t extra) {
  // The oldest undo steps go first; the redo side only once the undo side is empty.
  while (held_ + extra > budget_ && !undo_.empty()) {
    held_ -= snapshot_bytes(undo_.front());
    undo_.pop_front();
  }
  while (held_ + extra > budget_ && !redo_.empty()) {
    held_ -= snapshot_bytes(redo_.front());
    redo_.pop_front();
  }
}

}  // namespace tavlenor
