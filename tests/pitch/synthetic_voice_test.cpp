// The tracker on synthetic voices of known F0: steady tones, pulse trains, vibrato and glides
// across the singing range, at the common sample rates.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "pitch/tracker.h"
#include "support/fake_dialogs.h"
#include "synthetic_signals.h"

namespace tavlenor::pitch {
namespace {

using testing::F0Contour;
using testing::Timbre;

// One row of the test table. The contour both generates the signal and supplies the expected F0,
// so the two cannot drift apart.
struct VoiceCase {
  const char* name;
  int rate;
  Timbre timbre;
  F0Contour f0;
};

// Voice between 0.15 s and 0.75 s of a 0.9 s signal.
constexpr double voice_start = 0.15;
constexpr double voice_end = 0.75;
// Leaves 0.15 s of silence on each side, enough for frames that never touch the voice.
constexpr double signal_seconds = 0.9;

std::string describe(const VoiceCase& c) {
  return std::string(c.name) + " at " + std::to_string(c.rate);
}

// Parameter values show in test listings; the contour function would print as raw bytes.
void PrintTo(const VoiceCase& c, std::ostream* out) { *out << describe(c); }

class SyntheticVoice : public ::testing::TestWithParam<VoiceCase> {};

// Synthesizes the voice, runs the whole tracker and sorts the frames by what they can see. Frames
// well inside the voice must match the contour and frames well outside must be unvoiced, while
// those near an edge are skipped because either answer could be right there.
TEST_P(SyntheticVoice, FindsTheF0OfSteadyVoicedFramesAndLeavesSilenceUnvoiced) {
  const VoiceCase& c = GetParam();
  const SignalBuffer signal =
      testing::signal_buffer(c.rate, testing::voice(c.rate, signal_seconds, c.f0, c.timbre));
  PitchTracker tracker;
  tracker.params.f0_floor = 60;  // room below the lowest voice of the table
  testing::FakeDialogs dialogs;
  ASSERT_TRUE(tracker.run(dialogs, signal)) << describe(c);
  // The streamed text is evaluated only when the assertion fails, so messages[0] is read only if a
  // message exists.
  ASSERT_TRUE(dialogs.messages.empty()) << dialogs.messages[0].text;

  // Must use the tracker's own parameters, including the lowered floor. At 16 kHz a floor of 60 Hz
  // stretches the longest lag to 267 samples and the frame span to 428, and default values would
  // misplace the frame limits.
  const AnalysisConstants k = derive_constants(tracker.params, c.rate);
  const TrackerOutput& out = tracker.output;
  int voiced_checked = 0;
  int silent_checked = 0;
  for (int f = 0; f < out.frame_count; ++f) {
    // Everything the frame looks at, with 30 ms to spare for onsets and offsets.
    const double from = double(f) * k.step / c.rate - 0.03;
    const double to = (double(f) * k.step + k.frame_span) / c.rate + 0.03;
    const double centre = (f * k.step + k.corr_len / 2.0) / c.rate;
    if (from > voice_start && to < voice_end) {
      // Correlation compares a window with one a period later, so the estimate belongs to the
      // midpoint between them, half a period after the centre. Near 90 Hz that is 5.6 ms, in which
      // the falling glide moves by almost 2%, more than the tolerance below.
      const double expected = c.f0(centre + 0.5 / c.f0(centre));
      // One percent is tight enough to catch a jump to a neighbouring octave as well as small
      // drifts.
      EXPECT_NEAR(out.f0[f], expected, 0.01 * expected) << describe(c) << " frame " << f;
      EXPECT_EQ(out.voicing[f], 1.0f) << describe(c) << " frame " << f;
      ++voiced_checked;
    } else if (to < voice_start || from > voice_end) {
      EXPECT_EQ(out.f0[f], 0.0f) << describe(c) << " frame " << f;
      EXPECT_EQ(out.voicing[f], 0.0f) << describe(c) << " frame " << f;
      ++silent_checked;
    }
  }
  // Without these minimums the test would pass if the tracker returned few or no frames. At 16 kHz
  // about fifty frames lie fully inside the voice.
  EXPECT_GT(voiced_checked, 40);
  EXPECT_GT(silent_checked, 10);
}

VoiceCase steady_case(const char* name, int rate, Timbre timbre, double hz) {
  // Uses the shared start and end times, which the frame sorting in the test relies on.
  return {name, rate, timbre, testing::steady(hz, voice_start, voice_end)};
}

// Covers all three timbres from 90 to 700 Hz. The pure sines have no harmonics to support the
// estimate, while the pulse trains have many that could draw it to a multiple of the F0.
INSTANTIATE_TEST_SUITE_P(
    Steady, SyntheticVoice,
    ::testing::Values(steady_case("sine 90 Hz", 16000, Timbre::sine, 90),
                      steady_case("harmonic 90 Hz", 16000, Timbre::harmonic, 90),
                      steady_case("sine 220 Hz", 22050, Timbre::sine, 220),
                      steady_case("sine 700 Hz", 48000, Timbre::sine, 700),
                      steady_case("harmonic 95 Hz", 44100, Timbre::harmonic, 95),
                      steady_case("harmonic 147 Hz", 16000, Timbre::harmonic, 147),
                      steady_case("harmonic 330 Hz", 48000, Timbre::harmonic, 330),
                      steady_case("harmonic 523 Hz", 22050, Timbre::harmonic, 523),
                      steady_case("harmonic 700 Hz", 16000, Timbre::harmonic, 700),
                      steady_case("pulses 90 Hz", 22050, Timbre::pulse_train, 90),
                      steady_case("pulses 196 Hz", 44100, Timbre::pulse_train, 196),
                      steady_case("pulses 440 Hz", 16000, Timbre::pulse_train, 440),
                      steady_case("pulses 700 Hz", 44100, Timbre::pulse_train, 700)));

// Here the F0 changes within a frame. The steepest case, 700 down to 90 Hz in 0.6 s, falls about
// 3.4% per 10 ms step, so the result also depends on assigning each estimate to the right time.
INSTANTIATE_TEST_SUITE_P(
    Moving, SyntheticVoice,
    ::testing::Values(VoiceCase{"vibrato around 262 Hz", 44100, Timbre::harmonic,
                                testing::vibrato(262, 0.03, 5.5, voice_start, voice_end)},
                      VoiceCase{"vibrato around 110 Hz", 16000, Timbre::pulse_train,
                                testing::vibrato(110, 0.03, 5.5, voice_start, voice_end)},
                      VoiceCase{"vibrato around 600 Hz", 48000, Timbre::sine,
                                testing::vibrato(600, 0.02, 6, voice_start, voice_end)},
                      VoiceCase{"glide up 150 to 600 Hz", 22050, Timbre::harmonic,
                                testing::glide(150, 600, voice_start, voice_end)},
                      VoiceCase{"glide down 700 to 90 Hz", 48000, Timbre::pulse_train,
                                testing::glide(700, 90, voice_start, voice_end)},
                      VoiceCase{"glide up 90 to 300 Hz", 16000, Timbre::sine,
                                testing::glide(90, 300, voice_start, voice_end)}));

}  // namespace
}  // namespace tavlenor::pitch
