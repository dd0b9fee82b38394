#include <gtest/gtest.h>

#include "platform/silent_sound.h"
#include "support/fake_sound.h"
#include "support/manual_clock.h"

namespace tavlenor::platform {
namespace {

using testing::ManualClock;

constexpr PcmFormat kCdStereo{2, 44100, 176400, 4, 16};

std::unique_ptr<SoundBuffer> silent_buffer(const Clock& clock, const PcmFormat& format,
                                           uint32_t bytes) {
  SilentSoundSystem system(clock);
  auto device = system.open_default_device();
  return device ? device->create_buffer(format, bytes) : nullptr;
}

TEST(SilentSound, KeepsExactTimeOverHoursOfPlaying) {
  ManualClock clock;
  auto buffer = silent_buffer(clock, kCdStereo, 2 * 176400);
  ASSERT_TRUE(buffer);
  clock.advance_ms(123.456);
  buffer->play_looping();
  // Ten hours and 0.25 s later: 63 504 044 100 bytes played, 44 100 into the two-second ring.
  clock.advance_us(int64_t{36'000'250'000});
  EXPECT_EQ(buffer->play_position(), 44100u);
  clock.advance_us(22);  // 3.88 bytes: not yet a whole 4-byte frame
  EXPECT_EQ(buffer->play_position(), 44100u);
  clock.advance_us(1);  // 4.05 bytes
  EXPECT_EQ(buffer->play_position(), 44104u);
}

TEST(SilentSound, WithoutACounterUsesTheMillisecondClockAcrossItsWrap) {
  ManualClock clock(false);
  clock.advance_ms(4294967000.0);  // 296 ms before the millisecond clock wraps to 0
  auto buffer = silent_buffer(clock, PcmFormat{1, 8000, 8000, 1, 8}, 16000);
  ASSERT_TRUE(buffer);
  buffer->play_looping();
  clock.advance_ms(500.7);
  EXPECT_EQ(buffer->play_position(), 4000u);
}

TEST(SilentSound, RefusesEmptyBuffersAndLocksOutsideTheBuffer) {
  ManualClock clock;
  EXPECT_FALSE(silent_buffer(clock, kCdStereo, 0));
  auto buffer = silent_buffer(clock, kCdStereo, 1000);
  ASSERT_TRUE(buffer);
  BufferSpan a, b;
  EXPECT_EQ(buffer->lock(1000, 10, a, b), LockStatus::failed);
  EXPECT_EQ(buffer->lock(0, 1001, a, b), LockStatus::failed);
  EXPECT_EQ(buffer->lock(0, 1000, a, b), LockStatus::ok);
  EXPECT_EQ(a.bytes, 1000u);
  EXPECT_TRUE(buffer->restore());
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
  EXPECT_TRUE(device->set_cooperative_level());
  auto buffer = device->create_buffer(PcmFormat{1, 8000, 8000, 1, 8}, 16000);
  ASSERT_TRUE(buffer);
  buffer->play_looping();
  clock.advance_ms(250);
  EXPECT_EQ(buffer->play_position(), 2000u);
  EXPECT_TRUE(system.open_default_device());
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(primary->devices_opened, 0);
}

}  // namespace
}  // namespace tavlenor::platform
