#include "platform/silent_sound.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace tavlenor::platform {
namespace {

// The clock's reading in its own ticks, and ticks per second: the performance counter where
// there is one, the millisecond clock (which wraps at 2^32) otherwise.
struct Reading {
  int64_t ticks = 0;
  int64_t per_second = 1000;
  bool wraps = true;

  int64_t since(const Reading& start) const {
    const int64_t elapsed = ticks - start.ticks;
    return wraps ? static_cast<uint32_t>(elapsed) : elapsed;
  }
};

class SilentOutput final : public SoundOutput {
 public:
  SilentOutput(const Clock& clock, const OutputFormat& format, SoundCallback& callback)
      : clock_(clock),
        format_(format),
        callback_(callback),
        block_frames_(format.block_frames > 0 ? format.block_frames
                                              : std::max<uint32_t>(format.sample_rate / 100, 1)),
        block_(static_cast<size_t>(block_frames_) * format.channels) {}

  bool start() override {
    std::lock_guard<std::mutex> guard(mutex_);
    if (!playing_) {
      start_ = now();
      playing_ = true;
    }
    return true;
  }

  void stop() override {
    std::lock_guard<std::mutex> guard(mutex_);
    if (!playing_) return;
    stopped_at_ = take_due_blocks();
    playing_ = false;
  }

  uint64_t frames_taken() override {
    std::lock_guard<std::mutex> guard(mutex_);
    return playing_ ? take_due_blocks() : stopped_at_;
  }

 private:
  Reading now() const {
    if (clock_.has_performance_counter() && clock_.performance_frequency() > 0) {
      return {clock_.performance_counter(), clock_.performance_frequency(), false};
    }
    return {clock_.milliseconds(), 1000, true};
  }

  // Frames due since the start, from the elapsed ticks in exact integer arithmetic, so that the
  // count neither drifts nor overflows however long it plays.
  uint64_t frames_due() const {
    const Reading current = now();
    const int64_t ticks = std::max<int64_t>(0, current.since(start_));
    return static_cast<uint64_t>(static_cast<__int128>(ticks) * format_.sample_rate /
                                 current.per_second);
  }

  // Takes the blocks that have come due from the callback; the frames due.
  uint64_t take_due_blocks() {
    const uint64_t due = frames_due();
    const uint64_t most_behind = std::max<uint64_t>(format_.sample_rate, block_frames_);
    if (due > pulled_ + most_behind) {
      pulled_ += (due - pulled_ - most_behind) / block_frames_ * block_frames_;
    }
    while (pulled_ + block_frames_ <= due) {
      callback_.next_block(block_);
      pulled_ += block_frames_;
    }
    return due;
  }

  const Clock& clock_;
  const OutputFormat format_;
  SoundCallback& callback_;
  const uint32_t block_frames_;
  std::vector<float> block_;
  std::mutex mutex_;
  bool playing_ = false;
  Reading start_;
  uint64_t pulled_ = 0;
  uint64_t stopped_at_ = 0;
};

class SilentDevice final : public SoundDevice {
 public:
  explicit SilentDevice(const Clock& clock) : clock_(clock) {}
  std::unique_ptr<SoundOutput> open_output(const OutputFormat& format,
                                           SoundCallback& callback) override {
    if (format.sample_rate == 0 || format.channels == 0) return nullptr;
    return std::make_unique<SilentOutput>(clock_, format, callback);
  }

 private:
  const Clock& clock_;
};

}  // namespace

std::unique_ptr<SoundDevice> SilentSoundSystem::open_default_device() {
  return std::make_unique<SilentDevice>(clock_);
}

std::unique_ptr<SoundDevice> SoundWithSilentFallback::open_default_device() {
  if (primary_) {
    if (auto device = primary_->open_default_device()) return device;
  }
  if (!noticed_ && on_fallback_) on_fallback_();
  noticed_ = true;
  return silent_.open_default_device();
}

}  // namespace tavlenor::platform
