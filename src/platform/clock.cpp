/*
 * Implements the steady clock and the polling fallback of the base class. In SteadyClock,
 * sleep_while and wake meet on one mutex and condition variable, while the state itself is an
 * atomic changed outside that lock.
 */
#include "platform/clock.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace tavlenor::platform {

int64_t SteadyClock::performance_counter() const {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The cast keeps the low 32 bits, so unsigned differences stay right across the wrap.
uint32_t SteadyClock::milliseconds() const {
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

void SteadyClock::sleep_ms(uint32_t ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SteadyClock::yield() { std::this_thread::yield(); }

void SteadyClock::sleep_while(uint32_t ms, const std::atomic<int32_t>& state, int32_t value) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The predicate is checked before waiting and after each wake-up, so a state already changed
  // returns at once.
  woken_.wait_for(lock, std::chrono::milliseconds(ms),
                  [&] { return state.load(std::memory_order_acquire) != value; });
}

void SteadyClock::wake(const std::atomic<int32_t>&) {
  // Taking the lock orders the change of state before a sleeper's look at it, or after its
  // wait began, so the notification is never lost.
  { const std::lock_guard<std::mutex> lock(mutex_); }
  // Sleepers on different states share woken_, so all are notified and each rechecks its own.
  woken_.notify_all();
}

void Clock::sleep_while(uint32_t ms, const std::atomic<int32_t>& state, int32_t value) {
  constexpr uint32_t kStep = 10;
  // The last step is cut to fit: 25 ms sleeps 10, 10 and 5.
  for (uint32_t slept = 0; slept < ms && state.load(std::memory_order_acquire) == value;
       slept += kStep) {
    sleep_ms(std::min(kStep, ms - slept));
  }
}

void Clock::wake(const std::atomic<int32_t>&) {}

}  // namespace tavlenor::platform
