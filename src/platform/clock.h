#pragma once
// Time for playback: a high-resolution counter where there is one, else a millisecond clock, and
// the sleeps of the stream thread. Production uses the steady clock; tests a virtual one.

#include <cstdint>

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
};

}  // namespace tavlenor::platform
