#include "auto/note_evidence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace tavlenor {
namespace {

constexpr int32_t kRate = 22050;
constexpr int32_t kStep = 220;  // the tracker's frame at 22.05 kHz

pitch::SignalBuffer signal_of(std::vector<float> samples) {
  pitch::SignalBuffer s;
  s.sample_rate = kRate;
  s.sample_count = s.last_sample = static_cast<int32_t>(samples.size());
  s.samples = std::move(samples);
  return s;
}

int32_t frames_of(const pitch::SignalBuffer& s) { return s.sample_count / kStep; }

// A voice on 220 Hz with eight harmonics weighted by `weight(h)`, for `seconds`.
std::vector<float> voice(double seconds, double amplitude, double (*weight)(int)) {
  std::vector<float> x(static_cast<size_t>(seconds * kRate));
  for (size_t i = 0; i < x.size(); ++i) {
    double v = 0;
    for (int h = 1; h <= 8; ++h)
      v += weight(h) * std::sin(2 * std::numbers::pi * 220 * h * static_cast<double>(i) / kRate);
    x[i] = static_cast<float>(amplitude * v);
  }
  return x;
}

double falling(int h) { return 1.0 / h; }
double rising(int h) { return h == 1 ? 0.2 : h <= 4 ? 1.0 : 0.1; }

TEST(NoteEvidence, LevelHissAndTheChangeOfTheSpectrum) {
  // One second of a vowel, one second of another on the same pitch, half a second of hiss, half a
  // second of silence.
  std::vector<float> x = voice(1.0, 3000, falling);
  const std::vector<float> other = voice(1.0, 3000, rising);
  x.insert(x.end(), other.begin(), other.end());
  std::mt19937 random(1);
  std::normal_distribution<float> hiss(0.0f, 1000.0f);
  for (int i = 0; i < kRate / 2; ++i) x.push_back(hiss(random));
  x.resize(x.size() + kRate / 2, 0.0f);
  const pitch::SignalBuffer signal = signal_of(std::move(x));
  const int32_t frames = frames_of(signal);
  const NoteEvidence e = measure_note_evidence(signal, kStep, frames);
  ASSERT_EQ(e.size(), static_cast<size_t>(frames));
  // A sine of amplitude a has a mean square of a^2 / 2: the first harmonic alone 3000.
  const double first_harmonic = 10 * std::log10(3000.0 * 3000.0 / 2);
  EXPECT_GT(e.level[50], first_harmonic);
  EXPECT_LT(e.level[50], first_harmonic + 3);
  // The mean of two samples, the reduction to 11 kHz, halves the power of white noise.
  EXPECT_NEAR(e.level[225], 10 * std::log10(1000.0 * 1000.0 / 2), 1.5);
  EXPECT_LT(e.level[290], -25);
  // The hiss lies high, the voices low.
  EXPECT_LT(e.high_share[50], 0.05);
  EXPECT_GT(e.high_share[225], 0.3);
  // The change from one vowel to the other stands out of the steady vowels either side.
  float steady = 0;
  for (int f = 20; f < 80; ++f) steady = std::max(steady, e.change[static_cast<size_t>(f)]);
  float at_switch = 0;
  for (int f = 98; f < 104; ++f) at_switch = std::max(at_switch, e.change[static_cast<size_t>(f)]);
  EXPECT_GT(at_switch, 4 * steady + 1);
}

TEST(NoteEvidence, FramesAskedForAreMeasuredAsInTheWholeAndTheOthersAreSilent) {
  const pitch::SignalBuffer signal = signal_of(voice(3.0, 2000, falling));
  const int32_t frames = frames_of(signal);
  const NoteEvidence whole = measure_note_evidence(signal, kStep, frames);
  const std::vector<FrameRange> where = {{200, 260}, {31, 90}, {80, 120}};
  const std::optional<NoteEvidence> part =
      measure_note_evidence(source_of(signal), kStep, frames, where);
  ASSERT_TRUE(part);
  EXPECT_EQ(part->measured, (std::vector<FrameRange>{{31, 120}, {200, 260}}));
  EXPECT_TRUE(part->covers(std::vector<FrameRange>{{40, 60}, {200, 259}}));
  EXPECT_FALSE(part->covers(std::vector<FrameRange>{{110, 130}}));
  for (int32_t f = 0; f < frames; ++f) {
    const auto at = static_cast<size_t>(f);
    const bool inside = (f >= 31 && f < 120) || (f >= 200 && f < 260);
    if (inside) {
      EXPECT_FLOAT_EQ(part->level[at], whole.level[at]) << f;
      EXPECT_FLOAT_EQ(part->high_share[at], whole.high_share[at]) << f;
      // The change at a range's first frame needs the spectrum before it, measured too.
      EXPECT_FLOAT_EQ(part->change[at], whole.change[at]) << f;
    } else {
      EXPECT_EQ(part->level[at], -100.0f) << f;
      EXPECT_EQ(part->change[at], 0.0f) << f;
    }
  }
  // Frames past the signal's end are silent; a source that cannot be read gives nothing.
  const NoteEvidence longer = measure_note_evidence(signal, kStep, frames + 50);
  EXPECT_EQ(longer.level.back(), -100.0f);
  SignalSource failing = source_of(signal);
  failing.read = [](int64_t, int32_t, float*) { return false; };
  EXPECT_FALSE(measure_note_evidence(failing, kStep, frames, where));
}

TEST(NoteEvidence, WidenedRangesAreClippedAndJoined) {
  struct Case {
    std::vector<FrameRange> ranges;
    std::vector<FrameRange> widened;
  };
  const Case cases[] = {
      {{}, {}},
      {{{50, 60}}, {{40, 70}}},
      {{{5, 8}, {95, 99}}, {{0, 18}, {85, 100}}},
      {{{60, 70}, {20, 30}, {38, 45}}, {{10, 80}}},
  };
  for (const Case& c : cases) EXPECT_EQ(widened(c.ranges, 10, 100), c.widened);
}

}  // namespace
}  // namespace tavlenor
