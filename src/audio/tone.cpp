#include "audio/tone.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

namespace tavlenor {
namespace {

// A soft tone: the first harmonics at 1/k^2 of the fundamental. However many of them sound (those
// near the Nyquist frequency fade out), the wave's peak stays below kPeak, which the sum is
// divided by: the first two reach 1.101 of the fundamental's.
constexpr std::array<double, 6> kHarmonics{1.0, 1.0 / 4, 1.0 / 9, 1.0 / 16, 1.0 / 25, 1.0 / 36};
constexpr double kPeak = 1.11;
// A harmonic fades out over this share of the sample rate below the Nyquist frequency, so that a
// pitch gliding past it neither folds back nor clicks.
constexpr double kNyquistTaper = 0.05;
constexpr double kGlideSeconds = 0.005;
constexpr double kFadeSeconds = 0.01;

double level_of(int32_t volume, int32_t loudest) {
  if (volume <= 0) return 0;
  return std::pow(10.0, static_cast<double>(volume - loudest) / 40.0);
}

}  // namespace

ToneCurve tone_curve(std::span<const float> f0, std::span<const int8_t> volume,
                     double frame_seconds, double from, double to) {
  ToneCurve curve;
  curve.frame_seconds = frame_seconds > 0 ? frame_seconds : 0.01;
  curve.start_seconds = from;
  const auto frames = static_cast<int64_t>(std::min(f0.size(), volume.size()));
  const int64_t first = std::clamp<int64_t>(
      static_cast<int64_t>(std::floor(from / curve.frame_seconds)) - 1, 0, frames);
  const int64_t end = std::clamp<int64_t>(
      static_cast<int64_t>(std::ceil(to / curve.frame_seconds)) + 2, first, frames);
  curve.first_frame_seconds = static_cast<double>(first) * curve.frame_seconds;
  curve.f0.assign(f0.begin() + first, f0.begin() + end);
  curve.volume.assign(volume.begin() + first, volume.begin() + end);
  int32_t loudest = 0;
  for (int8_t v : volume.first(static_cast<size_t>(frames)))
    loudest = std::max<int32_t>(loudest, v);
  curve.loudest = loudest > 0 ? loudest : 72;
  return curve;
}

ToneSynth::ToneSynth(ToneCurve curve, uint32_t sample_rate, uint64_t length, bool loop)
    : curve_(std::move(curve)),
      rate_(std::max<uint32_t>(sample_rate, 1)),
      length_(length),
      loop_(loop),
      glide_(1.0 - std::exp(-1.0 / (kGlideSeconds * rate_))),
      fade_step_(1.0 / (kFadeSeconds * rate_)) {
  const size_t frames = std::min(curve_.f0.size(), curve_.volume.size());
  curve_.f0.resize(frames);
  levels_.resize(frames);
  for (size_t m = 0; m < frames; ++m) {
    levels_[m] = curve_.f0[m] > 0 ? level_of(curve_.volume[m], curve_.loudest) : 0;
  }
}

void ToneSynth::target_at(uint64_t index, double& hz, double& level) const {
  hz = 0;
  level = 0;
  if (index >= length_) return;
  const double t = curve_.start_seconds + static_cast<double>(index) / rate_;
  // Frame m stands for the moment m frames from the first; between two, the tone glides.
  const double position = (t - curve_.first_frame_seconds) / curve_.frame_seconds;
  const auto count = static_cast<int64_t>(curve_.f0.size());
  // Before the curve's first frame and after its last there is no pitch to sound.
  if (count == 0 || position < 0 || position > static_cast<double>(count - 1)) return;
  const auto m = static_cast<int64_t>(position);
  const int64_t next = std::min(m + 1, count - 1);
  const double w = std::clamp(position - static_cast<double>(m), 0.0, 1.0);
  const double a = curve_.f0[static_cast<size_t>(m)];
  const double b = curve_.f0[static_cast<size_t>(next)];
  if (!(a > 0) && !(b > 0)) return;
  // Into or out of voicing the pitch holds; the level fades.
  hz = !(a > 0) ? b : !(b > 0) ? a : a + (b - a) * w;
  const double la = levels_[static_cast<size_t>(m)];
  const double lb = levels_[static_cast<size_t>(next)];
  level = la + (lb - la) * w;
}

void ToneSynth::add_to(std::span<float> samples, uint16_t channels, float gain) {
  if (channels == 0) return;
  const size_t frames = samples.size() / channels;
  for (size_t i = 0; i < frames; ++i) {
    if (loop_ && length_ > 0 && index_ >= length_) index_ = 0;
    double target_hz = 0;
    double target_level = 0;
    target_at(index_, target_hz, target_level);
    ++index_;
    // From silence the tone starts at its pitch; into silence it keeps the pitch it had.
    if (target_hz > 0) hz_ = level_ == 0 ? target_hz : hz_ + (target_hz - hz_) * glide_;
    level_ += std::clamp(target_level - level_, -fade_step_, fade_step_);
    if (level_ <= 0) {
      level_ = 0;
      continue;
    }
    phase_ += hz_ / rate_;
    phase_ -= std::floor(phase_);
    double value = 0;
    for (size_t k = 0; k < kHarmonics.size(); ++k) {
      const auto n = static_cast<double>(k + 1);
      const double room = std::clamp((rate_ / 2 - hz_ * n) / (kNyquistTaper * rate_), 0.0, 1.0);
      if (room == 0) break;
      value += room * kHarmonics[k] * std::sin(2 * std::numbers::pi * phase_ * n);
    }
    const auto sample = static_cast<float>(value / kPeak * level_ * kLevel * gain);
    for (uint16_t c = 0; c < channels; ++c) samples[i * channels + c] += sample;
  }
}

}  // namespace tavlenor
