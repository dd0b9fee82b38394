#pragma once
// The pitch tracker object: its parameters, its output, and the analysis that turns a signal into
// one F0 value per frame.

#include <cstdint>
#include <memory>

#include "pitch/records.h"
#include "pitch/stages.h"
#include "platform/dialogs.h"

namespace tavlenor::pitch {

// The progress box a run shows.
inline constexpr const char* kProgressCaption = "Tavlenor";
inline constexpr const char* kProgressText = "正在分析WAVE文件";

class Analysis;  // the state of one analysis run (ring, candidates, stationarity, filters)

class PitchTracker {
 public:
  PitchTracker();
  ~PitchTracker();
  PitchTracker(const PitchTracker&) = delete;
  PitchTracker& operator=(const PitchTracker&) = delete;

  PitchParams params;
  TrackerOutput output;
  StageObserver* stage_observer = nullptr;  // none by default

  bool check_params(double rate) const { return pitch::check_params(params, rate); }

  // Analyses `signal` into `output`, showing the progress box and any failure message through
  // `dialogs`. True when the output holds the analysis. A tracker is run once; a run while the
  // progress box of another is shown returns false at once.
  bool run(platform::Dialogs& dialogs, const SignalBuffer& signal);

  // Whether the last run stopped because the user cancelled it from the progress box (between
  // two buffers, with no message). The output then holds only the frames made before the stop.
  bool cancelled() const { return cancelled_; }

  // Sizes the four output arrays for n frames (they grow if more arrive). 0 on success, 1 when n
  // is not positive or the arrays cannot be had.
  int init_out_params(int32_t n);

 private:
  int get_f0(platform::Dialogs& dialogs);
  int analyse(platform::Dialogs& dialogs);
  void append_frame(float f0, float voicing, float rms, float peak);
  void release_analysis();

  std::unique_ptr<Analysis> analysis_;
  const SignalBuffer* source_ = nullptr;
  bool progress_shown_ = false;
  bool cancelled_ = false;
};

// The number of frames the output is first sized for: round(sample_count / (rate × frame
// period)); 0 when that is not a positive count (no rate, no samples).
int32_t expected_frames(const SignalBuffer& signal, float frame_period);

// Copies min(n, what the signal holds from `position` on) samples into `destination`; returns
// how many were copied.
int32_t read_signal(const SignalBuffer& signal, int64_t position, float* destination, int32_t n);

}  // namespace tavlenor::pitch
