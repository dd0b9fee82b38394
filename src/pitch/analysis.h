#pragma once
// The state of one analysis run: the constants derived from the parameters and the rate, the
// decimator, the stationarity measure, the candidate search and the path search, and how one
// buffer of signal goes through them.

#include <cstdint>
#include <vector>

#include "pitch/candidates.h"
#include "pitch/decimation.h"
#include "pitch/path_search.h"
#include "pitch/records.h"
#include "pitch/signal_primitives.h"
#include "pitch/stages.h"
#include "pitch/stationarity.h"
#include "platform/progress.h"

namespace tavlenor::pitch {

class Analysis {
 public:
  // Derives the constants and allocates everything an analysis at `rate` needs.
  Analysis(platform::MessageSink& messages, const PitchParams& params, double rate);
  Analysis(const Analysis&) = delete;
  Analysis& operator=(const Analysis&) = delete;

  int buffer_size() const { return k_.buffer_size; }
  int advance() const { return k_.advance; }

  // Frames a buffer of this many samples holds: 0 below the overlap.
  int frames_in_buffer(int samples) const;

  // Tracks the frames of one buffer of R samples (the next one starting A samples on) and writes
  // out the frames that became final. 0 on success, 1 after a message.
  int track_buffer(const float* buffer, int R, int A, double rate, bool last_buffer);

  // Tells `observer` (null: nobody) of every stage of the buffers tracked from now on.
  void observe(StageObserver* observer) { observer_ = observer; }

  // The frames written out by the last track_buffer, newest first.
  const WrittenFrames& written() const { return *written_; }

 private:
  platform::MessageSink& messages_;
  PitchParams params_;
  AnalysisConstants k_;
  CandidateGeometry candidate_geometry_;
  SignalPrimitives primitives_;
  Decimator decimator_;
  Correlator correlator_;
  StationarityMeter stationarity_;
  PathSearch path_;
  // The frames of the buffer in hand, their correlations and candidates.
  std::vector<TrackFrame*> frames_;
  std::vector<FrameCorrelation*> correlations_;
  std::vector<FrameCandidateResult> found_;
  std::vector<float> candidate_values_;
  std::vector<int32_t> candidate_lags_;
  bool first_buffer_ = true;
  const WrittenFrames* written_;
  StageObserver* observer_ = nullptr;
  WrittenFrames nothing_written_;
};

}  // namespace tavlenor::pitch
