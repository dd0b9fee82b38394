#pragma once
// A recording resampled block by block while a tracker run reads it, so that no copy of the
// whole recording is held: at any time only the samples of the run's current buffer and the
// resampler's own history are kept.
//
// The conversion is libsoxr's (its "low quality" 16-bit setting: a pass band to 91 % of the lower
// Nyquist rate, 100 dB stop band; higher settings cost up to twice as much and change no figure of
// the automatic analysis' bench), where the build has it; otherwise a Blackman-windowed sinc
// evaluated per output sample (about 40 times slower, kept for builds without the library).
//
// The source can also tell the run a rate other than its own: told half its rate, a run sees every
// frequency halved, and the tracker's coarse search (which runs near 2 kHz of the rate it is told)
// then covers notes up to about 2 kHz instead of 1 kHz.

#include <cstdint>
#include <memory>
#include <vector>

#include "pitch/records.h"
#include "pitch/tracker.h"

namespace tavlenor::automatic {

class ResampledSource final : public pitch::SignalSource {
 public:
  // `signal` at `rate` samples per second, the run told `told_rate` (rate itself, or rate / 2).
  // A rate equal to the signal's reads its samples as they are.
  ResampledSource(const pitch::SignalBuffer& signal, int32_t rate, int32_t told_rate);
  ~ResampledSource() override;
  ResampledSource(const ResampledSource&) = delete;
  ResampledSource& operator=(const ResampledSource&) = delete;

  int32_t read(int64_t position, float* destination, int32_t n) override;

  // The real rate of the samples (sample_rate is the rate the run is told).
  int32_t true_rate() const { return rate_; }

  class Converter;  // the resampler proper: libsoxr's or the windowed sinc

 private:
  // Makes the kept samples reach `end` (output samples from the start).
  void produce_until(int64_t end);

  int32_t rate_;
  std::unique_ptr<Converter> converter_;
  std::vector<float> kept_;  // output samples from kept_start_ on
  int64_t kept_start_ = 0;
  int64_t produced_ = 0;  // output samples made so far
  int64_t limit_ = 0;     // output samples there are (the copy's sample count)
};

// A whole copy of `signal` at `rate`, read from a ResampledSource (for tests).
pitch::SignalBuffer resample(const pitch::SignalBuffer& signal, int32_t rate);

}  // namespace tavlenor::automatic
