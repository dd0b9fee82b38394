#pragma once
// The pitch tracker object: its parameters, its output, and the analysis that turns a signal into
// one F0 value per frame.

#include <memory>

#include "pitch/records.h"
#include "platform/dialogs.h"

namespace tavlenor::pitch {

class Analysis;  // the state of one analysis run (ring, candidates, stationarity, filters)

class PitchTracker {
 public:
  PitchTracker();
  ~PitchTracker();
  PitchTracker(const PitchTracker&) = delete;
  PitchTracker& operator=(const PitchTracker&) = delete;

  PitchParams params;
  TrackerOutput output;

  bool check_params(double rate) const { return pitch::check_params(params, rate); }

  // Analyses `signal` into `output`, showing the progress box and any failure message through
  // `dialogs`. True when the output holds the analysis. A tracker is run once.
  bool run(platform::Dialogs& dialogs, const SignalBuffer& signal);

 private:
  std::unique_ptr<Analysis> analysis_;
  bool progress_shown_ = false;
};

}  // namespace tavlenor::pitch
