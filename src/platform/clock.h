#pragma once
// Time for playback: a high-resolution counter where there is one, else a millisecond clock, and
// the sleeps of the stream thread. Production uses the steady clock; tests a virtual one.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace tavlenor::platform {

class Clock {
 public:
  virtual ~Clock() = default;

  // Whether the high-resolution counter exists; if so, its ticks per second.
  virtual bool has_performance_counter() const = 0;
  virtual int64_t performance_frequency() const = 0;
  virtual int64_t performance_counter() const = 0;
  // Milliseconds since some fixed moment, wrapping at 2^32.
  virtual uint32_t milliseconds() const = 0;

  virtual void sleep_ms(uint32_t ms) = 0;
  // Gives the processor to another thread once.
  virtual void yield() = 0;

  // Sleeps `ms` milliseconds, or less once `state` no longer holds `value`; whoever changes
  // `state` calls wake(state) next. This one looks at `state` after every 10 ms of sleep.
  virtual void sleep_while(uint32_t ms, const std::atomic<int32_t>& state, int32_t value);
  // Ends the sleep_while calls on `state` early, after `state` changed.
  virtual void wake(const std::atomic<int32_t>& state);
};

// std::chrono::steady_clock in nanoseconds, and real sleeps.
class SteadyClock final : public Clock {
 public:
  bool has_performance_counter() const override { return true; }
  int64_t performance_frequency() const override { return 1'000'000'000; }
  int64_t performance_counter() const override;
  uint32_t milliseconds() const override;
  void sleep_ms(uint32_t ms) override;
  void yield() override;
  // Sleeps until woken or the time is up: a sleeping thread costs no wake-ups meanwhile.
  void sleep_while(uint32_t ms, const std::atomic<int32_t>& state, int32_t value) override;
  void wake(const std::atomic<int32_t>& state) override;

 private:
  std::mutex mutex_;
  std::condition_variable woken_;
};

}  // namespace tavlenor::platform
