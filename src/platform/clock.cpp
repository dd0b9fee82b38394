#include "platform/clock.h"

#include <chrono>
#include <thread>

namespace tavlenor::platform {

int64_t SteadyClock::performance_counter() const {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

uint32_t SteadyClock::milliseconds() const {
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

void SteadyClock::sleep_ms(uint32_t ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SteadyClock::yield() { std::this_thread::yield(); }

}  // namespace tavlenor::platform
