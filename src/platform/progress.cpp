#include "platform/progress.h"

#include <algorithm>

namespace tavlenor::platform {

StagedProgress::StagedProgress(Reporting outer, int stages, std::string_view caption,
                               std::string_view text)
    : outer_(outer), stages_(std::max(stages, 1)) {
  outer_.progress.begin(caption, text);
}

StagedProgress::~StagedProgress() { close(); }

void StagedProgress::advance(double fraction) {
  if (open_) outer_.progress.advance((stage_ + std::clamp(fraction, 0.0, 1.0)) / stages_);
}

void StagedProgress::end() { stage_ = std::min(stage_ + 1, stages_ - 1); }

void StagedProgress::show_message(std::string_view text, std::string_view caption) {
  close();
  outer_.messages.show_message(text, caption);
}

void StagedProgress::close() {
  if (open_) outer_.progress.end();
  open_ = false;
}

}  // namespace tavlenor::platform
