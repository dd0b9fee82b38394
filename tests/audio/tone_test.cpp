// The F0 curve as a tone: its pitch is the curve's, it is silent where the curve is unvoiced, its
// level follows the volume, and it neither starts, stops, comes round nor changes voicing with a
// click.

#include "audio/tone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "tone_measure.h"

namespace tavlenor {
namespace {

using testing::measured_hz;
using testing::peak;

constexpr int8_t kLoud = 60;

// `frames` frames of 10 ms at `hz` (0: unvoiced) and the loudest volume.
struct CurveBuilder {
  std::vector<float> f0;
  std::vector<int8_t> volume;
  CurveBuilder& add(int frames, float hz, int8_t level = kLoud) {
    f0.insert(f0.end(), static_cast<size_t>(frames), hz);
    volume.insert(volume.end(), static_cast<size_t>(frames), level);
    return *this;
  }
  ToneCurve curve(double from, double to) const { return tone_curve(f0, volume, 0.01, from, to); }
};

// `count` mono samples of the tone.
std::vector<float> render(const ToneCurve& curve, uint32_t rate, uint64_t length, bool loop,
                          size_t count) {
  ToneSynth tone(curve, rate, length, loop);
  std::vector<float> samples(count, 0.0f);
  // In blocks of an odd size, as a device asks for them: the tone must not depend on the blocks.
  for (size_t at = 0; at < count; at += 441) {
    const size_t n = std::min<size_t>(441, count - at);
    tone.add_to(std::span<float>(samples).subspan(at, n), 1, 1.0f);
  }
  return samples;
}

// The largest step from one sample to the next over [from, to).
float largest_step(const std::vector<float>& s, size_t from, size_t to) {
  float step = 0;
  for (size_t i = std::max<size_t>(from, 1); i < std::min(to, s.size()); ++i) {
    step = std::max(step, std::abs(s[i] - s[i - 1]));
  }
  return step;
}

TEST(Tone, ItsPitchIsTheCurvesAtEveryRate) {
  struct Case {
    uint32_t rate;
    float low, high;
  };
  // 880 Hz at 8 kHz keeps only the harmonics below 4 kHz.
  for (const Case& c : {Case{8000, 110, 880}, Case{22050, 220, 330}, Case{44100, 196, 1318.5f},
                        Case{48000, 82.4f, 440}}) {
    SCOPED_TRACE(c.rate);
    const CurveBuilder b = CurveBuilder().add(50, c.low).add(50, c.high);
    const std::vector<float> s = render(b.curve(0, 1), c.rate, c.rate, false, c.rate);
    const size_t r = c.rate;
    EXPECT_NEAR(measured_hz(s, c.rate, r / 10, r * 45 / 100), c.low, c.low * 0.002);
    EXPECT_NEAR(measured_hz(s, c.rate, r * 55 / 100, r * 95 / 100), c.high, c.high * 0.002);
  }
}

TEST(Tone, AGlideBetweenFramesPassesThroughThePitchesBetween) {
  // 200 Hz rising to 400 Hz over a second, frame by frame.
  CurveBuilder b;
  for (int m = 0; m < 100; ++m) b.add(1, 200.0f * std::exp2(m / 100.0f));
  constexpr uint32_t kRate = 16000;
  const std::vector<float> s = render(b.curve(0, 1), kRate, kRate, false, kRate);
  for (const double at : {0.2, 0.5, 0.8}) {
    SCOPED_TRACE(at);
    const auto centre = static_cast<size_t>(at * kRate);
    EXPECT_NEAR(measured_hz(s, kRate, centre - 400, centre + 400), 200 * std::exp2(at),
                200 * std::exp2(at) * 0.01);
  }
}

TEST(Tone, ItIsSilentWhereTheCurveIsUnvoicedAndSoftWhereTheVoiceIs) {
  constexpr uint32_t kRate = 16000;
  // Voiced, unvoiced, voiced 40 dB quieter (a tenth), voiced but of volume 0.
  const CurveBuilder b =
      CurveBuilder().add(30, 300).add(20, 0).add(30, 300, kLoud - 40).add(20, 300, 0);
  const std::vector<float> s = render(b.curve(0, 1), kRate, kRate, false, kRate);
  const double loud = peak(s, 2000, 4500);
  EXPECT_GT(loud, 0.3f * ToneSynth::kLevel);
  EXPECT_LE(loud, ToneSynth::kLevel);
  // Past the fade from the last voiced frame (10 ms) and the glide after it, nothing at all.
  EXPECT_EQ(peak(s, 5200, 7800), 0.0);
  EXPECT_NEAR(peak(s, 9000, 12500) / loud, 0.1, 0.01);
  EXPECT_EQ(peak(s, 13200, 16000), 0.0);
}

TEST(Tone, ItNeverClicksStartingStoppingOrComingRound) {
  constexpr uint32_t kRate = 44100;
  // The steadiest step there can be: the largest of a steady 600 Hz tone at full level.
  const CurveBuilder steady = CurveBuilder().add(100, 600);
  const std::vector<float> reference = render(steady.curve(0, 1), kRate, kRate, false, kRate);
  const float steady_step = largest_step(reference, 4410, 44100);
  ASSERT_GT(steady_step, 0.0f);

  struct Case {
    const char* what;
    CurveBuilder curve;
    double from, to;
    bool loop;
  };
  const Case cases[] = {
      // A range that starts and ends in the middle of a voiced note, once and looped (it comes
      // round from 600 Hz loud to 300 Hz quiet).
      {"mid-note", CurveBuilder().add(20, 300, kLoud - 20).add(80, 600), 0.05, 0.5, false},
      {"looped", CurveBuilder().add(20, 300, kLoud - 20).add(80, 600), 0.05, 0.5, true},
      // Voicing that comes and goes from one frame to the next, and a jump of an octave.
      {"voicing", CurveBuilder().add(10, 600).add(1, 0).add(10, 600).add(3, 0).add(20, 300), 0.0,
       0.44, false},
      {"octave", CurveBuilder().add(20, 300).add(20, 600).add(20, 300), 0.0, 0.6, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto length = static_cast<uint64_t>((c.to - c.from) * kRate);
    const std::vector<float> s =
        render(c.curve.curve(c.from, c.to), kRate, length, c.loop, 3 * length + 4410);
    // It starts from silence, and every step stays within a steady tone's.
    EXPECT_LT(std::abs(s[0]), 0.01f);
    EXPECT_LE(largest_step(s, 0, s.size()), steady_step * 1.02f);
    if (!c.loop) {
      // Once through, it fades out and stays silent.
      EXPECT_EQ(peak(s, length + 2205, s.size()), 0.0);
    } else {
      // Looped, each pass sounds again.
      EXPECT_GT(peak(s, 2 * length + 441, 2 * length + 4410), 0.05f);
    }
  }
}

TEST(Tone, ALoopedRangeComesRoundAtItsPitch) {
  constexpr uint32_t kRate = 22050;
  const CurveBuilder b = CurveBuilder().add(100, 250).add(100, 500);
  // From 0.5 s to 1.5 s, over and over: 250 Hz, then 500 Hz, then 250 Hz again.
  const std::vector<float> s = render(b.curve(0.5, 1.5), kRate, kRate, true, 3 * kRate);
  EXPECT_NEAR(measured_hz(s, kRate, kRate / 10, kRate * 4 / 10), 250, 0.5);
  EXPECT_NEAR(measured_hz(s, kRate, kRate * 6 / 10, kRate * 9 / 10), 500, 1.0);
  EXPECT_NEAR(measured_hz(s, kRate, kRate * 11 / 10, kRate * 14 / 10), 250, 0.5);
  EXPECT_NEAR(measured_hz(s, kRate, kRate * 26 / 10, kRate * 29 / 10), 500, 1.0);
}

TEST(Tone, EmptyRangesAndCurvesPastTheTracksAreSilent) {
  const CurveBuilder b = CurveBuilder().add(50, 300);
  struct Case {
    double from, to;
    uint64_t length;
  };
  // Past the tracks' last frame there is no pitch to sound; an empty range plays nothing.
  for (const Case& c : {Case{2.0, 3.0, 8000}, Case{0.45, 1.45, 8000}, Case{0.2, 0.2, 0}}) {
    SCOPED_TRACE(c.from);
    const std::vector<float> s = render(b.curve(c.from, c.to), 8000, c.length, true, 8000);
    const size_t silent_from = c.from < 0.5 && c.length > 0 ? 800 : 0;
    EXPECT_EQ(peak(s, silent_from, s.size()), 0.0);
  }
  const std::vector<float> none = render(tone_curve({}, {}, 0.01, 0, 1), 8000, 8000, false, 8000);
  EXPECT_EQ(peak(none, 0, none.size()), 0.0);
}

}  // namespace
}  // namespace tavlenor
