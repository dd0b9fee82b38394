#pragma once
// What a bench may watch of an analysis: the stages of each buffer and the work each did.

namespace tavlenor::pitch {

// The parts of one buffer's analysis, in the order they run.
// `input` is the driver's part: reading the buffer and writing out the frames of the last one.
enum class TrackerStage { input, decimation, stationarity, candidates, path };

// Told as each stage of a buffer ends, with how much that stage computed: samples read, decimated
// values, LPC windows analysed, full-rate correlation windows searched (0 for the path search).
// Benches use it to weigh the stages against the arithmetic they do.
class StageObserver {
 public:
  virtual ~StageObserver() = default;
  virtual void stage_done(TrackerStage stage, int work) = 0;
};

}  // namespace tavlenor::pitch
