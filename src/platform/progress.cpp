#include "platform/progress.h"

#include <algorithm>

namespace tavlenor::platform {

namespace {

// Where each of `weights` starts on a bar from 0 to 1, and 1 after the last.
std::vector<double> share_starts(const std::vector<double>& weights) {
  double total = 0;
  for (const double w : weights) total += w > 0 ? w : 0;
  std::vector<double> starts{0.0};
  double sum = 0;
  for (const double w : weights) {
    sum += w > 0 ? w : 0;
    starts.push_back(total > 0 ? sum / total : static_cast<double>(starts.size()) / weights.size());
  }
  starts.back() = 1.0;
  return starts;
}

}  // namespace

StagedProgress::StagedProgress(Reporting outer, int stages, std::string_view caption,
                               std::string_view text)
    : outer_(outer),
      starts_(share_starts(std::vector<double>(static_cast<size_t>(std::max(stages, 1)), 1.0))) {
  outer_.progress.begin(caption, text);
}

StagedProgress::StagedProgress(Reporting outer, std::initializer_list<double> shares,
                               std::string_view caption, std::string_view text)
    : outer_(outer),
      starts_(share_starts(shares.size() == 0 ? std::vector<double>{1.0}
                                              : std::vector<double>(shares))) {
  outer_.progress.begin(caption, text);
}

StagedProgress::~StagedProgress() { close(); }

void StagedProgress::advance(double fraction) {
  if (!open_) return;
  const double start = starts_[stage_];
  const double share = starts_[stage_ + 1] - start;
  outer_.progress.advance(start + std::clamp(fraction, 0.0, 1.0) * share);
}

void StagedProgress::end() { enter(stage_ + 1); }

void StagedProgress::enter(size_t stage) {
  stage_ = std::max(stage_, std::min(stage, starts_.size() - 2));
}

void StagedProgress::show_message(std::string_view text, std::string_view caption) {
  close();
  outer_.messages.show_message(text, caption);
}

void StagedProgress::close() {
  if (open_) outer_.progress.end();
  open_ = false;
}

}  // namespace tavlenor::platform

namespace tavlenor::platform {

PassProgress::PassProgress(ProgressReporter& progress, int64_t total, int64_t items)
    : progress_(progress),
      total_(std::max<int64_t>(total, 1)),
      items_(std::max<int64_t>(items, 1)) {}

bool PassProgress::keep_going(int64_t done) {
  if (done - asked_at_ < items_) return true;
  asked_at_ = done;
  progress_.advance(static_cast<double>(done) / static_cast<double>(total_));
  return !progress_.cancelled();
}

}  // namespace tavlenor::platform
