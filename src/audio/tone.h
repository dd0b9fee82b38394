#pragma once
// The F0 curve as a tone: a soft harmonic tone that follows the F0 track and the volume track
// frame by frame, to hear the tracked pitch alone or against the voice. Silent where the track
// is unvoiced; its level and pitch glide from frame to frame so that nothing clicks.

#include <cstdint>
#include <span>
#include <vector>

namespace tavlenor {

// What the tone follows: the frames of the range it plays, from `first_frame_seconds` on.
struct ToneCurve {
  std::vector<float> f0;       // Hz per frame, 0 = unvoiced
  std::vector<int8_t> volume;  // per frame, the volume track's 0..72 (40 a decade of level)
  double frame_seconds = 0.01;
  // The time of frame 0 of the curve, and of the tone's first sample.
  double first_frame_seconds = 0;
  double start_seconds = 0;
  // The volume that plays at full level: the loudest of the recording.
  int32_t loudest = 72;
};

// The curve of `f0` and `volume` (whole tracks) over the seconds from..to (with a frame more on
// either side to glide from and to).
ToneCurve tone_curve(std::span<const float> f0, std::span<const int8_t> volume,
                     double frame_seconds, double from, double to);

class ToneSynth {
 public:
  // A tone at `sample_rate` that plays `length` samples from the curve's start, then silence,
  // or (`loop`) those samples again and again.
  ToneSynth(ToneCurve curve, uint32_t sample_rate, uint64_t length, bool loop);

  // Adds the next samples of the tone times `gain` to each of the `channels` of `samples`
  // (interleaved, whole frames).
  void add_to(std::span<float> samples, uint16_t channels, float gain);

  // The tone's largest peak, at the loudest volume, full scale being 1: half of it, so that the
  // voice and the tone mixed at shares adding up to 1 never clip.
  static constexpr float kLevel = 0.5f;

 private:
  // The target frequency (0: silent) and level at sample `index` from the start.
  void target_at(uint64_t index, double& hz, double& level) const;

  ToneCurve curve_;
  std::vector<double> levels_;  // per frame of the curve, 0 where it is unvoiced
  double rate_;
  uint64_t length_;
  bool loop_;
  uint64_t index_ = 0;  // samples played from the start of the current pass
  double phase_ = 0;    // of the fundamental, in cycles
  double hz_ = 0;       // the frequency and level now, gliding to the targets
  double level_ = 0;
  double glide_;      // the pitch glide's share per sample
  double fade_step_;  // the level's largest step per sample
};

}  // namespace tavlenor
