#include "pitch/tracker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "support/fake_dialogs.h"
#include "synthetic_signals.h"

namespace tavlenor::pitch {
namespace {

using testing::FakeDialogs;
using testing::Timbre;

SignalBuffer tone(int rate, double seconds, double hz, double start = 0.1, double end = 1e9) {
  return testing::signal_buffer(
      rate, testing::voice(rate, seconds, testing::steady(hz, start, end), Timbre::harmonic));
}

SignalBuffer silence(int rate, int samples) {
  return testing::signal_buffer(rate, std::vector<float>(samples, 0.0f));
}

void expect_failure(const FakeDialogs& dialogs, const char* text) {
  ASSERT_FALSE(dialogs.messages.empty());
  EXPECT_EQ(dialogs.messages.back().text, text);
  EXPECT_EQ(dialogs.messages.back().caption, "Get_F0");
  EXPECT_EQ(dialogs.messages.back().owner, platform::Owner::none);
  EXPECT_EQ(dialogs.progress_shown, 1);
  EXPECT_EQ(dialogs.progress_closed, 1);
  EXPECT_FALSE(dialogs.progress_open);
}

TEST(Run, ShowsAndClosesTheProgressBox) {
  PitchTracker tracker;
  FakeDialogs dialogs;
  ASSERT_TRUE(tracker.run(dialogs, tone(16000, 1.0, 200)));
  EXPECT_EQ(dialogs.progress_caption, "Tavlenor");
  EXPECT_EQ(dialogs.progress_text, "正在分析WAVE文件");
  EXPECT_EQ(dialogs.progress_shown, 1);
  EXPECT_EQ(dialogs.progress_closed, 1);
  EXPECT_FALSE(dialogs.progress_open);
  ASSERT_FALSE(dialogs.progress_fractions.empty());
  for (size_t i = 1; i < dialogs.progress_fractions.size(); ++i) {
    EXPECT_GT(dialogs.progress_fractions[i], dialogs.progress_fractions[i - 1]);
  }
  EXPECT_EQ(dialogs.progress_fractions.back(), 1.0);
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST(Run, YieldsOneFramePerStepAfterTheOverlap) {
  // At 16 kHz: trunc((N - 440) / 160) frames; the arrays were sized for round(N / 160).
  for (int n : {480, 599, 600, 3320, 3321, 6199, 6200, 6360, 9080, 16000, 48017}) {
    PitchTracker tracker;
    FakeDialogs dialogs;
    SignalBuffer signal = tone(16000, n / 16000.0, 180, 0);
    ASSERT_EQ(signal.sample_count, n);
    ASSERT_TRUE(tracker.run(dialogs, signal)) << n;
    EXPECT_EQ(tracker.output.frame_count, (n - 440) / 160) << n;
    const size_t sized = static_cast<size_t>(std::lround(n / 160.0));
    EXPECT_EQ(tracker.output.f0.size(), std::max<size_t>(sized, tracker.output.frame_count)) << n;
    EXPECT_TRUE(dialogs.messages.empty()) << n;
  }
}

TEST(Run, SilenceIsUnvoicedThroughout) {
  PitchTracker tracker;
  FakeDialogs dialogs;
  ASSERT_TRUE(tracker.run(dialogs, silence(16000, 16000)));
  const TrackerOutput& out = tracker.output;
  ASSERT_EQ(out.frame_count, 97);
  for (int f = 0; f < out.frame_count; ++f) {
    EXPECT_EQ(out.f0[f], 0.0f) << f;
    EXPECT_EQ(out.voicing[f], 0.0f) << f;
    EXPECT_EQ(out.peak[f], 0.0f) << f;
    EXPECT_EQ(out.rms[f], 0.0f) << f;
  }
}

TEST(Run, FirstFrameHasNoRms) {
  PitchTracker tracker;
  FakeDialogs dialogs;
  ASSERT_TRUE(tracker.run(dialogs, tone(16000, 0.5, 220, 0)));
  EXPECT_EQ(tracker.output.rms[0], 0.0f);
  EXPECT_GT(tracker.output.rms[1], 1000.0f);
}

TEST(Run, NeedsThirtyMillisecondsOfSignal) {
  {
    PitchTracker tracker;
    FakeDialogs dialogs;
    EXPECT_FALSE(tracker.run(dialogs, tone(16000, 479 / 16000.0, 200, 0)));
    expect_failure(dialogs, "error: get_f0()");
    EXPECT_EQ(tracker.output.frame_count, 0);
  }
  // Exactly 0.03 s passes; it is too short for any frame, and nothing is written out.
  PitchTracker tracker;
  FakeDialogs dialogs;
  EXPECT_TRUE(tracker.run(dialogs, tone(16000, 480 / 16000.0, 200, 0)));
  EXPECT_EQ(tracker.output.frame_count, 0);
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST(Run, RefusesBadParameters) {
  PitchTracker tracker;
  tracker.params.f0_floor = 300;
  tracker.params.f0_ceiling = 200;
  FakeDialogs dialogs;
  EXPECT_FALSE(tracker.run(dialogs, tone(16000, 0.5, 200)));
  expect_failure(dialogs, "error: get_f0()");
  ASSERT_EQ(dialogs.messages.size(), 1u);

  // A failed run leaves nothing behind: a new tracker runs normally.
  PitchTracker next;
  FakeDialogs more;
  EXPECT_TRUE(next.run(more, tone(16000, 0.5, 200)));
  EXPECT_EQ(more.progress_closed, 1);
}

TEST(Run, CancelStopsBetweenBuffersWithoutAMessage) {
  const SignalBuffer signal = tone(16000, 3.0, 200);
  PitchTracker whole;
  FakeDialogs uncancelled;
  ASSERT_TRUE(whole.run(uncancelled, signal));
  EXPECT_FALSE(whole.cancelled());
  const size_t updates = uncancelled.progress_fractions.size();
  ASSERT_GT(updates, 4u);
  for (const size_t at : {size_t{1}, size_t{3}, updates - 1}) {
    PitchTracker tracker;
    FakeDialogs dialogs;
    dialogs.cancel_at_update = at;
    EXPECT_FALSE(tracker.run(dialogs, signal)) << at;
    EXPECT_TRUE(tracker.cancelled()) << at;
    // It stopped right after the update the user cancelled at, and said nothing.
    EXPECT_EQ(dialogs.progress_fractions.size(), at);
    EXPECT_TRUE(dialogs.messages.empty()) << at;
    EXPECT_EQ(dialogs.progress_shown, 1);
    EXPECT_EQ(dialogs.progress_closed, 1);
    EXPECT_FALSE(dialogs.progress_open);
    EXPECT_LT(tracker.output.frame_count, whole.output.frame_count);
  }
  // A cancel asked for during the last buffer comes too late to stop anything: the run is done.
  PitchTracker late;
  FakeDialogs dialogs;
  dialogs.cancel_at_update = updates;
  EXPECT_TRUE(late.run(dialogs, signal));
  EXPECT_FALSE(late.cancelled());
  EXPECT_EQ(late.output.f0, whole.output.f0);
  // Nothing of a cancelled run stays behind: the next run gives the whole analysis again.
  PitchTracker next;
  FakeDialogs more;
  ASSERT_TRUE(next.run(more, signal));
  EXPECT_EQ(next.output.f0, whole.output.f0);
  EXPECT_EQ(next.output.rms, whole.output.rms);
}

TEST(Run, RefusesASignalWithoutARate) {
  for (int rate : {0, -16000}) {
    PitchTracker tracker;
    FakeDialogs dialogs;
    SignalBuffer signal = silence(16000, 8000);
    signal.sample_rate = rate;
    EXPECT_FALSE(tracker.run(dialogs, signal)) << rate;
    expect_failure(dialogs, "error: init_out_params()");
  }
  PitchTracker tracker;
  FakeDialogs dialogs;
  EXPECT_FALSE(tracker.run(dialogs, silence(16000, 0)));
  expect_failure(dialogs, "error: init_out_params()");
}

TEST(Run, EmptyRangeGivesNoFrames) {
  PitchTracker tracker;
  FakeDialogs dialogs;
  SignalBuffer signal = tone(16000, 0.5, 200);
  signal.first_sample = 9000;
  signal.last_sample = 9000;  // last index analysed: min(0, 7999) < 9000
  EXPECT_TRUE(tracker.run(dialogs, signal));
  EXPECT_EQ(tracker.output.frame_count, 0);
}

TEST(Run, SignalClaimingMoreSamplesThanItHoldsReadsSilence) {
  PitchTracker tracker;
  FakeDialogs dialogs;
  SignalBuffer signal = tone(16000, 0.5, 200, 0);
  signal.sample_count = 16000;
  signal.last_sample = 16000;
  ASSERT_TRUE(tracker.run(dialogs, signal));
  EXPECT_EQ(tracker.output.frame_count, 97);
  EXPECT_EQ(tracker.output.voicing[80], 0.0f);
}

// A reporter that starts a second run of the same tracker while the progress is shown.
class ReenteringReporter final : public platform::MessageSink, public platform::ProgressReporter {
 public:
  ReenteringReporter(PitchTracker& tracker, const SignalBuffer& signal)
      : tracker_(tracker), signal_(signal) {}
  void show_message(std::string_view text, std::string_view) override {
    messages.emplace_back(text);
  }
  void begin(std::string_view, std::string_view) override {
    inner_result = tracker_.run(*this, signal_) ? 1 : 0;
  }
  void advance(double) override {}
  void end() override { ++closed; }
  bool cancelled() const override { return false; }

  int inner_result = -1;
  int closed = 0;
  std::vector<std::string> messages;

 private:
  PitchTracker& tracker_;
  const SignalBuffer& signal_;
};

TEST(Run, SecondRunWhileTheBoxIsShownReturnsFalse) {
  PitchTracker tracker;
  const SignalBuffer signal = tone(16000, 0.5, 200);
  ReenteringReporter dialogs(tracker, signal);
  EXPECT_TRUE(tracker.run(dialogs, signal));
  EXPECT_EQ(dialogs.inner_result, 0);
  EXPECT_EQ(dialogs.closed, 1);  // the refused run does not close the box
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST(Run, EveryFrameArrivesWhereTheStepIsRoundedDown) {
  // 60 s at 22050 Hz as the loader hands it over (1500 zero samples after the recording): the
  // arrays are sized for 6007 frames, 6017 arrive. A tone in the last second shows that the
  // frames past the first size are real.
  const int rate = 22050;
  std::vector<float> samples(60 * rate + 1500, 0.0f);
  const std::vector<float> end =
      testing::voice(rate, 1.0, testing::steady(300, 0, 1), Timbre::harmonic);
  std::copy(end.begin(), end.end(), samples.end() - 1500 - rate);
  PitchTracker tracker;
  FakeDialogs dialogs;
  ASSERT_TRUE(tracker.run(dialogs, testing::signal_buffer(rate, samples)));
  const TrackerOutput& out = tracker.output;
  ASSERT_EQ(out.frame_count, 6017);
  ASSERT_EQ(out.f0.size(), 6017u);
  ASSERT_EQ(out.voicing.size(), 6017u);
  ASSERT_EQ(out.rms.size(), 6017u);
  ASSERT_EQ(out.peak.size(), 6017u);
  EXPECT_EQ(out.voicing[5000], 0.0f);
  for (int f = 5960; f < 5990; ++f) EXPECT_NEAR(out.f0[f], 300.0f, 3.0f) << f;
  EXPECT_EQ(out.voicing[6016], 0.0f);
}

TEST(Run, VeryLowFloorStillAdvances) {
  // A floor of 3 Hz makes one frame's correlation span longer than a buffer of 0.2 s.
  PitchTracker tracker;
  tracker.params.f0_floor = 3;
  FakeDialogs dialogs;
  const SignalBuffer signal = tone(16000, 1.0, 200, 0.2, 0.8);
  ASSERT_TRUE(tracker.run(dialogs, signal));
  const AnalysisConstants k = derive_constants(tracker.params, 16000);
  EXPECT_EQ(tracker.output.frame_count, (16000 - k.overlap) / k.step);
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST(Run, LowRatesWithoutOrWithLittleDecimation) {
  // 3000 Hz (no decimation) and 5000 Hz (d = 2), F0 near the floor.
  for (const int rate : {3000, 5000}) {
    PitchTracker tracker;
    tracker.params.f0_ceiling = 1000;
    FakeDialogs dialogs;
    const SignalBuffer signal = tone(rate, 1.0, 118, 0.2, 0.8);
    ASSERT_TRUE(tracker.run(dialogs, signal)) << rate;
    EXPECT_NEAR(tracker.output.f0[50], 118.0f, 1.5f) << rate;
    EXPECT_TRUE(dialogs.messages.empty());
  }
}

TEST(Run, HighRatesReportTheLpcOrderOnce) {
  PitchTracker tracker;
  FakeDialogs dialogs;
  ASSERT_TRUE(tracker.run(dialogs, tone(192000, 0.6, 250)));
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text,
            "Optimim order (194) exceeds that allowable (100); reduce Fs");
  EXPECT_NEAR(tracker.output.f0[40], 250.0f, 2.5f);
}

TEST(InitOutParams, NeedsAPositiveCount) {
  PitchTracker tracker;
  EXPECT_EQ(tracker.init_out_params(0), 1);
  EXPECT_EQ(tracker.init_out_params(-3), 1);
  EXPECT_EQ(tracker.init_out_params(7), 0);
  EXPECT_EQ(tracker.output.f0.size(), 7u);
  EXPECT_EQ(tracker.output.peak.size(), 7u);
  EXPECT_EQ(tracker.output.frame_count, 0);
}

TEST(ExpectedFrames, RoundsTheRecordingLength) {
  EXPECT_EQ(expected_frames(silence(16000, 16000), 0.01f), 100);
  EXPECT_EQ(expected_frames(silence(22050, 60 * 22050 + 1500), 0.01f), 6007);
  EXPECT_EQ(expected_frames(silence(0, 16000), 0.01f), 0);
  EXPECT_EQ(expected_frames(silence(-5, 16000), 0.01f), 0);
}

TEST(ReadSignal, CopiesWhatIsThere) {
  const SignalBuffer s = testing::signal_buffer(8000, {1, 2, 3, 4, 5});
  float out[4] = {0, 0, 0, 0};
  EXPECT_EQ(read_signal(s, 3, out, 4), 2);
  EXPECT_EQ(out[0], 4.0f);
  EXPECT_EQ(out[1], 5.0f);
  EXPECT_EQ(out[2], 0.0f);
  EXPECT_EQ(read_signal(s, 5, out, 4), 0);
  EXPECT_EQ(read_signal(s, 9, out, 4), 0);
}

TEST(ReadSignal, ConvertsWholeSamplesAndStopsAtTheCount) {
  SignalBuffer s;
  s.sample_rate = 8000;
  s.sample_count = 4;
  s.whole_samples = {-32768, -1, 0, 32767, 99};  // the last one lies past the count
  EXPECT_EQ(s.held(), 4);
  float out[4] = {0, 0, 0, 0};
  EXPECT_EQ(read_signal(s, 0, out, 4), 4);
  EXPECT_EQ(out[0], -32768.0f);
  EXPECT_EQ(out[1], -1.0f);
  EXPECT_EQ(out[2], 0.0f);
  EXPECT_EQ(out[3], 32767.0f);
  EXPECT_EQ(read_signal(s, 2, out, 4), 2);
  EXPECT_EQ(out[1], 32767.0f);
  EXPECT_EQ(read_signal(s, 4, out, 4), 0);
}

// The same recording as 16-bit whole numbers and as floats of the same values: identical
// output, frame for frame, at the rates and windows the tracker reads in different buffer sizes.
TEST(Run, WholeSamplesGiveTheSameOutputAsFloats) {
  for (int rate : {8000, 16000, 44100}) {
    SignalBuffer as_float = tone(rate, 1.7, 210, 0.2, 1.4);
    SignalBuffer as_whole = as_float;
    as_whole.samples.clear();
    for (float& x : as_float.samples) {
      x = std::clamp(std::round(x), -32768.0f, 32767.0f);
      as_whole.whole_samples.push_back(static_cast<int16_t>(x));
    }
    PitchTracker from_float;
    PitchTracker from_whole;
    FakeDialogs dialogs;
    ASSERT_TRUE(from_float.run(dialogs, as_float)) << rate;
    ASSERT_TRUE(from_whole.run(dialogs, as_whole)) << rate;
    const TrackerOutput& a = from_float.output;
    const TrackerOutput& b = from_whole.output;
    ASSERT_GT(a.frame_count, 100) << rate;
    EXPECT_EQ(a.frame_count, b.frame_count) << rate;
    EXPECT_EQ(a.f0, b.f0) << rate;
    EXPECT_EQ(a.voicing, b.voicing) << rate;
    EXPECT_EQ(a.rms, b.rms) << rate;
    EXPECT_EQ(a.peak, b.peak) << rate;
    EXPECT_GT(*std::max_element(a.f0.begin(), a.f0.end()), 0.0f) << rate;
  }
}

}  // namespace
}  // namespace tavlenor::pitch
