#include "platform/silent_sound.h"

#include <algorithm>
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

class SilentBuffer final : public SoundBuffer {
 public:
  SilentBuffer(const Clock& clock, const PcmFormat& format, uint32_t bytes)
      : clock_(clock), format_(format), memory_(bytes) {}

  LockStatus lock(uint32_t offset, uint32_t bytes, BufferSpan& first, BufferSpan& second) override {
    return lock_region(memory_, offset, bytes, first, second);
  }
  void unlock(const BufferSpan&, const BufferSpan&) override {}
  bool restore() override { return true; }

  bool play_looping() override {
    if (!playing_) {
      start_ = now();
      playing_ = true;
    }
    return true;
  }
  void stop() override {
    if (playing_) stopped_at_ = position_now();
    playing_ = false;
  }
  uint32_t play_position() override { return playing_ ? position_now() : stopped_at_; }

 private:
  Reading now() const {
    if (clock_.has_performance_counter() && clock_.performance_frequency() > 0) {
      return {clock_.performance_counter(), clock_.performance_frequency(), false};
    }
    return {clock_.milliseconds(), 1000, true};
  }

  // Bytes played since the start, from the elapsed ticks in exact integer arithmetic, so that
  // the position neither drifts nor overflows however long it plays.
  uint32_t position_now() const {
    const auto size = static_cast<int64_t>(memory_.size());
    if (size == 0) return 0;
    const Reading current = now();
    const int64_t ticks = std::max<int64_t>(0, current.since(start_));
    const __int128 bytes =
        static_cast<__int128>(ticks) * format_.bytes_per_second / current.per_second;
    auto played = static_cast<int64_t>(bytes % size);
    if (format_.block_align > 0) played -= played % format_.block_align;
    return static_cast<uint32_t>(played);
  }

  const Clock& clock_;
  PcmFormat format_;
  std::vector<uint8_t> memory_;
  bool playing_ = false;
  Reading start_;
  uint32_t stopped_at_ = 0;
};

class SilentDevice final : public SoundDevice {
 public:
  explicit SilentDevice(const Clock& clock) : clock_(clock) {}
  bool set_cooperative_level() override { return true; }
  std::unique_ptr<SoundBuffer> create_buffer(const PcmFormat& format, uint32_t bytes) override {
    if (bytes == 0) return nullptr;
    return std::make_unique<SilentBuffer>(clock_, format, bytes);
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
