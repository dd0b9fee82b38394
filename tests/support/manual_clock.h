#pragma once
// A virtual clock for tests. Its time moves only when told to (advance_ms) or by sleeps, so a test
// that starts the stream thread can know exactly when, in virtual time, everything happened.
//
// Who moves the time is set by its pace:
// - Pace::by_test (the default): the test's thread (the one that made the clock) moves the time,
//   with advance_ms or its own sleeps. A sleep on any other thread waits, really, until the test
//   has moved the time past the sleep's end; the stream thread therefore keeps step with the test,
//   which can read the play cursor at times of its choosing. The test's own sleeps (stop_playback
//   waits that way) move the time, so a stop always gets through.
// - Pace::by_stream: the other threads move the time. A sleep on any thread but the test's moves
//   it on at once, and the test's own sleeps only yield. A stream thread then runs a whole
//   playback in virtual time as fast as it can, and nothing the test's thread does alters when, in
//   virtual time, things happen to it.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/clock.h"

namespace tavlenor::testing {

class ManualClock final : public platform::Clock {
 public:
  enum class Pace { by_test, by_stream };

  explicit ManualClock(bool has_counter = true, Pace pace = Pace::by_test)
      : has_counter_(has_counter), pace_(pace), test_thread_(std::this_thread::get_id()) {}

  bool has_performance_counter() const override { return has_counter_; }
  int64_t performance_frequency() const override { return 1'000'000; }  // microseconds
  int64_t performance_counter() const override { return now_us(); }
  uint32_t milliseconds() const override { return static_cast<uint32_t>(now_us() / 1000); }

  void sleep_ms(uint32_t ms) override {
    ++sleeps_;
    const int64_t span = int64_t{ms} * 1000;
    const bool on_test_thread = std::this_thread::get_id() == test_thread_;
    if (pace_ == Pace::by_stream) {
      if (on_test_thread) {
        std::this_thread::yield();
        return;
      }
      const int64_t now = now_us_.fetch_add(span) + span;
      if (on_stream_sleep) on_stream_sleep(now);
      return;
    }
    if (on_test_thread) {
      advance_us(span);
      return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    const int64_t end = now_us_.load() + span;
    moved_.wait(lock, [&] { return now_us_.load() >= end; });
  }
  void yield() override { std::this_thread::yield(); }

  void advance_ms(double ms) { advance_us(static_cast<int64_t>(ms * 1000)); }
  void advance_us(int64_t span) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      now_us_ += span;
    }
    moved_.notify_all();
  }
  int64_t now_us() const { return now_us_.load(); }
  int sleeps() const { return sleeps_.load(); }

  // Pace::by_stream only: called on the sleeping thread after each sleep has moved the time, with
  // the new time. A test uses it to hold the stream at a moment of its choosing. Set it before the
  // stream starts.
  std::function<void(int64_t now_us)> on_stream_sleep;

 private:
  const bool has_counter_;
  const Pace pace_;
  const std::thread::id test_thread_;
  std::atomic<int64_t> now_us_{0};
  std::atomic<int> sleeps_{0};
  std::mutex mutex_;
  std::condition_variable moved_;
};

}  // namespace tavlenor::testing
