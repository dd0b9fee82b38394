#pragma once
// How much the signal changes around each frame: the Itakura distance between the LPC analysis
// of a 30 ms window at the frame and that of the window 20 ms earlier, turned into a stationarity
// value, and the ratio of the two windows' RMS. These scale the cost of voicing changes in the
// path search; the frame's RMS also ends up in the tracker's output.

#include <array>
#include <cstdint>
#include <vector>

#include "pitch/kernels.h"
#include "pitch/signal_primitives.h"
#include "platform/progress.h"

namespace tavlenor::pitch {

// Per frame of the buffer in hand.
struct StationarityTrack {
  std::vector<float> steadiness;   // 0.2 / (Itakura distance - 0.8): about 1 when steady
  std::vector<float> frame_rms;    // windowed RMS of the frame's window
  std::vector<float> level_ratio;  // RMS of the frame's window over that of the earlier one
};

// One remembered LPC analysis.
struct LpcSnapshot {
  std::array<float, max_lpc_order + 1> autocorrelation{};
  float norm_error = 0;
  float window_rms = 0;
};

// Window sizes of the measure at a sample rate.
struct StationarityGeometry {
  int window = 0;  // w30: 30 ms
  int gap = 0;     // w20: 20 ms between the two windows
  int offset = 0;  // (w20 - w30) / 2: where a frame's window starts relative to the frame
  int memory = 0;  // M = w20 + w30 samples kept across buffers
  int order = 0;   // LPC order, before the limit of 100
};
StationarityGeometry stationarity_geometry(double rate);

class StationarityMeter {
 public:
  // memory_depth: how many analyses back the earlier window's analysis is taken from.
  StationarityMeter(SignalPrimitives& primitives, platform::MessageSink& messages,
                    int memory_depth);

  // The values of the B frames of a buffer of R samples whose frames are `step` apart. The first
  // buffer of an analysis starts afresh; later ones continue from the samples and analyses of
  // the buffers before.
  const StationarityTrack& measure_stationarity(const float* x, double rate, int R, int B, int step,
                                                bool first_buffer);

  // The stationarity of a frame whose own window has the analysis `now`, against the earlier
  // window (its analysis taken from the remembered ones when there are any, else made of `old`);
  // `initial` when there is no earlier window yet.
  float frame_stationarity(int p, int w, const float* old, const WindowLpc& now, float* rms,
                           float* ratio, bool initial);

  int remember_analysis(const float* r, int p, float e, float rms);
  int oldest_analysis(float* r, int p, float* e, float* rms) const;

 private:
  SignalPrimitives& primitives_;
  platform::MessageSink& messages_;
  std::vector<LpcSnapshot> lpc_memory_;
  StationarityTrack track_;
  int track_capacity_ = 0;
  std::vector<float> stat_memory_;
  std::vector<float> previous_tail_;
  // Per frame of the buffer in hand: what it is compared with, its windows and their analyses.
  enum class FrameKind { before_signal, initial, compared };
  std::vector<FrameKind> kinds_;
  std::vector<const float*> current_;
  std::vector<const float*> earlier_;
  std::vector<WindowLpc> analyses_;
  std::vector<float> staging_;
  int64_t buffer_start_ = 0;  // where the buffer in hand starts in the signal
  bool order_reported_ = false;
};

}  // namespace tavlenor::pitch
