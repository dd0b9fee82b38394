#include "core/history.h"

#include <utility>

namespace tavlenor {

size_t snapshot_bytes(const Content& content) {
  const Analysis& a = content.analysis;
  return sizeof(Content) + a.f0_track.capacity() * sizeof(float) +
         a.volume_track.capacity() * sizeof(int8_t);
}

void ContentHistory::record(Content before, std::string name) {
  while (!redo_.empty()) pop_back(redo_);
  push(undo_, {std::move(before), std::move(name)});
}

bool ContentHistory::undo(Content& current) {
  if (undo_.empty()) return false;
  Step previous = take_back(undo_);
  push(redo_, {std::move(current), previous.name});
  current = std::move(previous.snapshot);
  return true;
}

bool ContentHistory::redo(Content& current) {
  if (redo_.empty()) return false;
  Step next = take_back(redo_);
  push(undo_, {std::move(current), next.name});
  current = std::move(next.snapshot);
  return true;
}

std::string_view ContentHistory::undo_name() const {
  return undo_.empty() ? std::string_view() : undo_.back().name;
}

std::string_view ContentHistory::redo_name() const {
  return redo_.empty() ? std::string_view() : redo_.back().name;
}

void ContentHistory::clear() {
  undo_.clear();
  redo_.clear();
  held_ = 0;
}

void ContentHistory::push(std::deque<Step>& side, Step step) {
  const size_t bytes = snapshot_bytes(step.snapshot);
  if (bytes > budget_) return;
  drop_oldest_until_fits(bytes);
  held_ += bytes;
  side.push_back(std::move(step));
}

void ContentHistory::pop_back(std::deque<Step>& side) {
  held_ -= snapshot_bytes(side.back().snapshot);
  side.pop_back();
}

ContentHistory::Step ContentHistory::take_back(std::deque<Step>& side) {
  // Counted before the move: a moved-from snapshot holds no tracks.
  held_ -= snapshot_bytes(side.back().snapshot);
  Step step = std::move(side.back());
  side.pop_back();
  return step;
}

void ContentHistory::drop_oldest_until_fits(size_t extra) {
  // The oldest undo steps go first; the redo side only once the undo side is empty.
  while (held_ + extra > budget_ && !undo_.empty()) {
    held_ -= snapshot_bytes(undo_.front().snapshot);
    undo_.pop_front();
  }
  while (held_ + extra > budget_ && !redo_.empty()) {
    held_ -= snapshot_bytes(redo_.front().snapshot);
    redo_.pop_front();
  }
}

}  // namespace tavlenor
