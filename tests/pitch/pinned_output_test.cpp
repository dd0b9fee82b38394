// The tracker's exact output on a fixed sung melody, pinned bit for bit: every F0, voicing, RMS
// and peak value of the analysis, at the common rates. Faster code has to give the same numbers.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "pitch/tracker.h"
#include "support/fake_dialogs.h"
#include "synthetic_signals.h"

namespace tavlenor::pitch {
namespace {

// FNV-1a over the bit patterns of the four arrays, frame by frame.
uint64_t fingerprint(const TrackerOutput& out) {
  uint64_t h = 14695981039346656037ull;
  auto mix = [&h](float v) {
    const auto bits = std::bit_cast<uint32_t>(v);
    for (int b = 0; b < 4; ++b) {
      h ^= (bits >> (8 * b)) & 0xff;
      h *= 1099511628211ull;
    }
  };
  for (int f = 0; f < out.frame_count; ++f) {
    mix(out.f0[f]);
    mix(out.voicing[f]);
    mix(out.rms[f]);
    mix(out.peak[f]);
  }
  return h;
}

struct Pin {
  int rate;
  float f0_floor;
  float f0_ceiling;
  int frames;
  int voiced;
  uint64_t fingerprint;
  float f0_at_100;  // F0 of frame 100, in the vibrato of the third note
};

void PrintTo(const Pin& pin, std::ostream* out) {
  *out << pin.rate << " Hz, " << pin.f0_floor << ".." << pin.f0_ceiling << " Hz";
}

class PinnedOutput : public ::testing::TestWithParam<Pin> {};

TEST_P(PinnedOutput, MelodyGivesTheRecordedValues) {
  const Pin& pin = GetParam();
  PitchTracker tracker;
  tracker.params.f0_floor = pin.f0_floor;
  tracker.params.f0_ceiling = pin.f0_ceiling;
  testing::FakeDialogs dialogs;
  ASSERT_TRUE(
      tracker.run(dialogs, testing::signal_buffer(pin.rate, testing::melody(pin.rate, 2.5))));
  const TrackerOutput& out = tracker.output;
  int voiced = 0;
  for (int f = 0; f < out.frame_count; ++f) voiced += out.voicing[f] != 0;
  EXPECT_EQ(out.frame_count, pin.frames);
  EXPECT_EQ(voiced, pin.voiced);
  EXPECT_EQ(out.f0[100], pin.f0_at_100);
  EXPECT_EQ(fingerprint(out), pin.fingerprint) << std::hex << fingerprint(out);
}

INSTANTIATE_TEST_SUITE_P(
    Rates, PinnedOutput,
    ::testing::Values(Pin{8000, 100, 800, 247, 211, 0xf0ae6049e5ae662eull, 0x1.e891b4p+7f},
                      Pin{16000, 100, 800, 247, 211, 0xcf513b7b12296587ull, 0x1.e8d19ep+7f},
                      Pin{16000, 60, 500, 247, 211, 0x6628ae480941196full, 0x1.e8d19ep+7f},
                      Pin{22050, 100, 800, 247, 212, 0x43dfe2cf72f91218ull, 0x1.e9733p+7f},
                      Pin{44100, 100, 800, 247, 211, 0x8c4d02c8c37c21b2ull, 0x1.e8cc46p+7f},
                      Pin{48000, 100, 800, 247, 211, 0x83819dd2bbba6ac6ull, 0x1.e8cdeap+7f}));

}  // namespace
}  // namespace tavlenor::pitch
