#include "pitch/tracker.h"

namespace tavlenor::pitch {

class Analysis {};

PitchTracker::PitchTracker() = default;
PitchTracker::~PitchTracker() = default;

bool PitchTracker::run(platform::Dialogs& dialogs, const SignalBuffer&) {
  // The analysis itself is not in place yet: report it like any failed run.
  dialogs.message_box(platform::Owner::none, "error: get_f0()", "Get_F0", platform::Buttons::ok);
  return false;
}

}  // namespace tavlenor::pitch
