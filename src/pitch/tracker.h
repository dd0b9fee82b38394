#pragma once
// The pitch tracker object: its parameters, its output, and the analysis that turns a signal into
// one F0 value per frame.

#include <cstdint>
#include <memory>

#include "pitch/records.h"
#include "pitch/stages.h"
#include "platform/progress.h"
#include "platform/translation.h"

namespace tavlenor::pitch {

// What a run's progress shows.
inline constexpr const char* kProgressCaption = "Tavlenor";
inline constexpr const char* kProgressText = TAVLENOR_TEXT("message", "正在分析WAVE文件");

class Analysis;  // the state of one analysis run (ring, candidates, stationarity, filters)

// Where a run reads its samples: the counts of a SignalBuffer, and its samples handed out in the
// order the run asks for them (positions that only ever grow, each buffer overlapping the one
// before). A computed signal (a resampled copy) can so be made block by block while the run reads
// it instead of being held whole.
class SignalSource {
 public:
  virtual ~SignalSource() = default;
  int32_t sample_rate = 0;
  int32_t first_sample = 0;
  int32_t last_sample = 0;
  int32_t sample_count = 0;
  // Copies min(n, what the signal holds from `position` on) samples into `destination`; returns
  // how many were copied. After a read from `position`, no read starts before it.
  virtual int32_t read(int64_t position, float* destination, int32_t n) = 0;
};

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

  // Analyses `signal` into `output`, reporting its progress and any failure message through
  // `reporting`. True when the output holds the analysis. A tracker is run once; a run while the
  // progress of another is shown returns false at once.
  bool run(platform::Reporting reporting, const SignalBuffer& signal);
  // The same on samples read from `source`.
  bool run(platform::Reporting reporting, SignalSource& source);

  // Whether the last run stopped because the user cancelled it from the progress (between
  // two buffers, with no message). The output then holds only the frames made before the stop.
  bool cancelled() const { return cancelled_; }

  // Sizes the four output arrays for n frames (they grow if more arrive). 0 on success, 1 when n
  // is not positive or the arrays cannot be had.
  int init_out_params(int32_t n);

 private:
  int get_f0(platform::Reporting reporting);
  int analyse(platform::Reporting reporting);
  void append_frame(float f0, float voicing, float rms, float peak);
  void release_analysis();

  std::unique_ptr<Analysis> analysis_;
  SignalSource* source_ = nullptr;
  bool progress_shown_ = false;
  bool cancelled_ = false;
};

// The number of frames the output is first sized for: round(sample_count / (rate × frame
// period)); 0 when that is not a positive count (no rate, no samples).
int32_t expected_frames(const SignalBuffer& signal, float frame_period);

// The number of frames a run with `params` makes of a signal of these counts at `rate`, worked
// out from the buffer arithmetic alone (0 where a run would fail or find no samples).
int32_t frames_of_run(const PitchParams& params, int32_t sample_rate, int32_t first_sample,
                      int32_t last_sample, int32_t sample_count);

// Copies min(n, what the signal holds from `position` on) samples into `destination`; returns
// how many were copied.
int32_t read_signal(const SignalBuffer& signal, int64_t position, float* destination, int32_t n);

}  // namespace tavlenor::pitch
