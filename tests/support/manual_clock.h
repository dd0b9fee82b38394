#pragma once
// A clock whose time moves only when told to, or by the sleeps made on it.

#include <atomic>
#include <cstdint>

#include "platform/clock.h"

namespace tavlenor::testing {

class ManualClock final : public platform::Clock {
 public:
  explicit ManualClock(bool has_counter = true) : has_counter_(has_counter) {}

  bool has_performance_counter() const override { return has_counter_; }
  int64_t performance_frequency() const override { return 1'000'000; }  // microseconds
  int64_t performance_counter() const override { return now_us_.load(); }
  uint32_t milliseconds() const override { return static_cast<uint32_t>(now_us_.load() / 1000); }
  void sleep_ms(uint32_t ms) override {
    now_us_ += int64_t{ms} * 1000;
    ++sleeps_;
  }
  void yield() override {}

  void advance_ms(double ms) { now_us_ += static_cast<int64_t>(ms * 1000); }
  int sleeps() const { return sleeps_.load(); }

 private:
  bool has_counter_;
  std::atomic<int64_t> now_us_{0};
  std::atomic<int> sleeps_{0};
};

}  // namespace tavlenor::testing
