#include "platform/silent_sound.h"

#include <gtest/gtest.h>

#include "support/fake_sound.h"
#include "support/manual_clock.h"

namespace tavlenor::platform {
namespace {

using testing::ManualClock;

// Counts the blocks an output takes.
struct CountingCallback final : SoundCallback {
  void next_block(std::span<float> samples) override {
    ++blocks;
    taken += samples.size();
  }
  int blocks = 0;
  uint64_t taken = 0;
};

struct SilentOutput {
  SilentOutput(const Clock& clock, const OutputFormat& format) : system(clock) {
    device = system.open_default_device();
    if (device) output = device->open_output(format, callback);
  }
  SilentSoundSystem system;
  std::unique_ptr<SoundDevice> device;
  CountingCallback callback;
  std::unique_ptr<SoundOutput> output;
};

TEST(SilentSound, KeepsExactTimeOverHoursOfPlaying) {
  ManualClock clock;
  SilentOutput silent(clock, {44100, 2});
  ASSERT_TRUE(silent.output);
  clock.advance_ms(123.456);
  ASSERT_TRUE(silent.output->start());
  // Ten hours and 0.25 s later: 1 587 611 025 frames.
  clock.advance_us(int64_t{36'000'250'000});
  EXPECT_EQ(silent.output->frames_taken(), 1'587'611'025u);
  clock.advance_us(22);  // 0.97 frames: not yet a whole one
  EXPECT_EQ(silent.output->frames_taken(), 1'587'611'025u);
  clock.advance_us(1);  // 1.01 frames
  EXPECT_EQ(silent.output->frames_taken(), 1'587'611'026u);
  // Of the ten hours nobody asked about, only the last second was taken from the callback, in
  // blocks of a hundredth of a second.
  EXPECT_EQ(silent.callback.taken, silent.callback.blocks * 441u * 2);
  EXPECT_LE(silent.callback.blocks, 101);
  EXPECT_GE(silent.callback.blocks, 100);
}

TEST(SilentSound, TakesTheBlocksThatHaveComeDueAndStopsTakingAtStop) {
  ManualClock clock;
  SilentOutput silent(clock, {8000, 1, 160});
  ASSERT_TRUE(silent.output);
  EXPECT_EQ(silent.output->frames_taken(), 0u);  // not started
  ASSERT_TRUE(silent.output->start());
  clock.advance_ms(250);
  EXPECT_EQ(silent.output->frames_taken(), 2000u);
  EXPECT_EQ(silent.callback.blocks, 12);  // 12 x 160 frames are due, the 13th at 260 ms
  clock.advance_ms(10);
  silent.output->stop();
  EXPECT_EQ(silent.callback.blocks, 13);
  clock.advance_ms(1000);
  EXPECT_EQ(silent.output->frames_taken(), 2080u);
  EXPECT_EQ(silent.callback.blocks, 13);
}

TEST(SilentSound, WithoutACounterUsesTheMillisecondClockAcrossItsWrap) {
  ManualClock clock(false);
  clock.advance_ms(4294967000.0);  // 296 ms before the millisecond clock wraps to 0
  SilentOutput silent(clock, {8000, 1});
  ASSERT_TRUE(silent.output);
  silent.output->start();
  clock.advance_ms(500.7);
  EXPECT_EQ(silent.output->frames_taken(), 4000u);
}

TEST(SilentSound, RefusesFormatsWithoutFrames) {
  ManualClock clock;
  EXPECT_FALSE(SilentOutput(clock, {0, 2}).output);
  EXPECT_FALSE(SilentOutput(clock, {44100, 0}).output);
}

struct FallbackCase : ::testing::Test {
  ManualClock clock;
  int notices = 0;
  testing::FakeSoundSystem* primary = nullptr;

  SoundWithSilentFallback make(bool primary_fails) {
    auto fake = std::make_unique<testing::FakeSoundSystem>();
    fake->open_fails = primary_fails;
    primary = fake.get();
    return SoundWithSilentFallback(std::move(fake), clock, [this] { ++notices; });
  }
};

TEST_F(FallbackCase, UsesThePrimaryDeviceWhenItOpens) {
  auto system = make(false);
  EXPECT_TRUE(system.open_default_device());
  EXPECT_EQ(primary->devices_opened, 1);
  EXPECT_EQ(notices, 0);
}

TEST_F(FallbackCase, FallsBackToTheSilentDeviceAndSaysSoOnce) {
  auto system = make(true);
  auto device = system.open_default_device();
  ASSERT_TRUE(device);
  CountingCallback callback;
  auto output = device->open_output({8000, 1}, callback);
  ASSERT_TRUE(output);
  output->start();
  clock.advance_ms(250);
  EXPECT_EQ(output->frames_taken(), 2000u);
  EXPECT_TRUE(system.open_default_device());
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(primary->devices_opened, 0);
}

}  // namespace
}  // namespace tavlenor::platform
