#include "platform/silent_sound.h"

#include <vector>

namespace tavlenor::platform {
namespace {

class SilentBuffer final : public SoundBuffer {
 public:
  SilentBuffer(const Clock& clock, const PcmFormat& format, uint32_t bytes)
      : clock_(clock), format_(format), memory_(bytes) {}

  LockStatus lock(uint32_t offset, uint32_t bytes, BufferSpan& first,
                  BufferSpan& second) override {
    const auto size = static_cast<uint32_t>(memory_.size());
    if (offset >= size || bytes > size) return LockStatus::failed;
    const uint32_t head = std::min(bytes, size - offset);
    first = {memory_.data() + offset, head};
    second = {bytes > head ? memory_.data() : nullptr, bytes - head};
    return LockStatus::ok;
  }
  void unlock(const BufferSpan&, const BufferSpan&) override {}
  bool restore() override { return true; }

  bool play_looping() override {
    if (!playing_) {
      start_ = clock_.performance_counter();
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
  uint32_t position_now() const {
    const auto size = static_cast<int64_t>(memory_.size());
    if (size == 0) return 0;
    const int64_t ticks = clock_.performance_counter() - start_;
    const auto seconds = static_cast<long double>(ticks) / clock_.performance_frequency();
    auto played = static_cast<int64_t>(seconds * format_.bytes_per_second);
    if (format_.block_align > 0) played -= played % format_.block_align;
    return static_cast<uint32_t>(played % size);
  }

  const Clock& clock_;
  PcmFormat format_;
  std::vector<uint8_t> memory_;
  bool playing_ = false;
  int64_t start_ = 0;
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

}  // namespace tavlenor::platform
