#include "platform/clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace tavlenor::platform {
namespace {

// The stream thread waits up to 100 ms between looks at the play position; a stop must end that
// wait at once rather than after the next look.
TEST(SteadyClock, AWakeEndsASleepWhileTheStateHolds) {
  SteadyClock clock;
  std::atomic<int32_t> state{0};
  std::atomic<bool> woke{false};
  const auto began = std::chrono::steady_clock::now();
  std::thread sleeper([&] {
    clock.sleep_while(60'000, state, 0);
    woke = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(woke);
  state = 1;
  clock.wake(state);
  sleeper.join();
  // Far less than the minute it was to sleep.
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(30));
}

TEST(SteadyClock, SleepWhileReturnsAtOnceWhenTheStateHasChangedAndAfterItsTimeOtherwise) {
  SteadyClock clock;
  const std::atomic<int32_t> changed{1};
  auto began = std::chrono::steady_clock::now();
  clock.sleep_while(60'000, changed, 0);
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(30));
  const std::atomic<int32_t> held{0};
  began = std::chrono::steady_clock::now();
  clock.sleep_while(30, held, 0);
  EXPECT_GE(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(30));
}

}  // namespace
}  // namespace tavlenor::platform
