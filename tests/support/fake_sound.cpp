#include "support/fake_sound.h"

#include <algorithm>

namespace tavlenor::testing {
namespace {

class FakeSoundDevice final : public platform::SoundDevice {
 public:
  explicit FakeSoundDevice(FakeSoundSystem& system) : system_(system) {}
  bool set_cooperative_level() override { return !system_.cooperative_level_fails; }
  std::unique_ptr<platform::SoundBuffer> create_buffer(const platform::PcmFormat& format,
                                                       uint32_t bytes) override {
    if (system_.create_buffer_fails) return nullptr;
    ++system_.buffers_created;
    system_.last_format = format;
    system_.last_buffer_bytes = bytes;
    auto buffer = std::make_unique<FakeSoundBuffer>(bytes);
    if (system_.on_buffer_created) system_.on_buffer_created(*buffer);
    return buffer;
  }

 private:
  FakeSoundSystem& system_;
};

}  // namespace

std::unique_ptr<platform::SoundDevice> FakeSoundSystem::open_default_device() {
  if (open_fails) return nullptr;
  ++devices_opened;
  return std::make_unique<FakeSoundDevice>(*this);
}

platform::LockStatus FakeSoundBuffer::lock(uint32_t offset, uint32_t bytes,
                                           platform::BufferSpan& first,
                                           platform::BufferSpan& second) {
  std::lock_guard<std::mutex> guard(mutex_);
  ++locks;
  if (lost_locks_left > 0) {
    --lost_locks_left;
    return platform::LockStatus::buffer_lost;
  }
  const auto size = static_cast<uint32_t>(memory_.size());
  if (offset >= size || bytes > size) return platform::LockStatus::failed;
  const uint32_t head = std::min(bytes, size - offset);
  first = {memory_.data() + offset, head};
  second = {bytes > head ? memory_.data() : nullptr, bytes - head};
  return platform::LockStatus::ok;
}

void FakeSoundBuffer::unlock(const platform::BufferSpan&, const platform::BufferSpan&) {}

bool FakeSoundBuffer::restore() {
  std::lock_guard<std::mutex> guard(mutex_);
  ++restores;
  return true;
}

bool FakeSoundBuffer::play_looping() {
  std::lock_guard<std::mutex> guard(mutex_);
  playing = true;
  return true;
}

void FakeSoundBuffer::stop() {
  std::lock_guard<std::mutex> guard(mutex_);
  playing = false;
}

uint32_t FakeSoundBuffer::play_position() {
  std::lock_guard<std::mutex> guard(mutex_);
  return position_;
}

void FakeSoundBuffer::set_play_position(uint32_t position) {
  std::lock_guard<std::mutex> guard(mutex_);
  position_ = position;
}

std::vector<uint8_t> FakeSoundBuffer::bytes() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return memory_;
}

}  // namespace tavlenor::testing
