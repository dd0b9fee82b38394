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
    if (system_.create_buffer_fails || bytes == 0) return nullptr;
    const int number = ++system_.buffers_created;
    system_.last_format = format;
    system_.last_buffer_bytes = bytes;
    auto buffer = std::make_unique<FakeSoundBuffer>(system_, number, format, bytes);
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

void FakeSoundSystem::record(SoundEvent event) {
  std::lock_guard<std::mutex> guard(mutex_);
  if (event.kind == SoundEvent::created) most_alive_ = std::max(most_alive_, ++alive_);
  if (event.kind == SoundEvent::released) --alive_;
  events_.push_back(std::move(event));
}

std::vector<SoundEvent> FakeSoundSystem::events() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return events_;
}

std::vector<SoundEvent> FakeSoundSystem::events(SoundEvent::Kind kind, int buffer) const {
  std::lock_guard<std::mutex> guard(mutex_);
  std::vector<SoundEvent> out;
  for (const SoundEvent& e : events_) {
    if (e.kind == kind && e.buffer == buffer) out.push_back(e);
  }
  return out;
}

int FakeSoundSystem::most_buffers_alive() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return most_alive_;
}

FakeSoundBuffer::FakeSoundBuffer(FakeSoundSystem& system, int number,
                                 const platform::PcmFormat& format, uint32_t bytes)
    : system_(system), number_(number), format_(format), memory_(bytes) {
  system_.record(event(SoundEvent::created));
}

FakeSoundBuffer::~FakeSoundBuffer() { system_.record(event(SoundEvent::released)); }

SoundEvent FakeSoundBuffer::event(SoundEvent::Kind kind) const {
  SoundEvent e;
  e.kind = kind;
  e.buffer = number_;
  e.time_us = system_.now_us();
  return e;
}

platform::LockStatus FakeSoundBuffer::lock(uint32_t offset, uint32_t bytes,
                                           platform::BufferSpan& first,
                                           platform::BufferSpan& second) {
  std::lock_guard<std::mutex> guard(mutex_);
  if (system_.lost_locks.count(++locks_) != 0) {
    system_.record(event(SoundEvent::lost));
    return platform::LockStatus::buffer_lost;
  }
  return platform::lock_region(memory_, offset, bytes, first, second);
}

void FakeSoundBuffer::unlock(const platform::BufferSpan& first,
                             const platform::BufferSpan& second) {
  std::lock_guard<std::mutex> guard(mutex_);
  SoundEvent e = event(SoundEvent::written);
  e.offset = static_cast<uint32_t>(first.data - memory_.data());
  e.bytes.assign(first.data, first.data + first.bytes);
  if (second.bytes > 0) e.bytes.insert(e.bytes.end(), second.data, second.data + second.bytes);
  system_.record(std::move(e));
}

bool FakeSoundBuffer::restore() {
  system_.record(event(SoundEvent::restored));
  return true;
}

bool FakeSoundBuffer::play_looping() {
  if (system_.play_fails) return false;
  std::lock_guard<std::mutex> guard(mutex_);
  if (!playing_) {
    playing_ = true;
    started_us_ = system_.now_us();
    system_.record(event(SoundEvent::played));
  }
  return true;
}

void FakeSoundBuffer::stop() {
  std::lock_guard<std::mutex> guard(mutex_);
  if (!playing_) return;
  position_ = position_locked();
  playing_ = false;
  SoundEvent e = event(SoundEvent::stopped);
  e.offset = position_;
  system_.record(std::move(e));
}

uint32_t FakeSoundBuffer::play_position() {
  std::lock_guard<std::mutex> guard(mutex_);
  return position_locked();
}

uint32_t FakeSoundBuffer::position_locked() const {
  if (pinned_ || !playing_ || system_.clock == nullptr || memory_.empty()) return position_;
  const int64_t elapsed = system_.now_us() - started_us_;
  int64_t played = elapsed * format_.bytes_per_second / 1'000'000;
  if (format_.block_align > 0) played -= played % format_.block_align;
  return static_cast<uint32_t>(played % static_cast<int64_t>(memory_.size()));
}

void FakeSoundBuffer::set_play_position(uint32_t position) {
  std::lock_guard<std::mutex> guard(mutex_);
  pinned_ = true;
  position_ = position;
}

std::vector<uint8_t> FakeSoundBuffer::bytes() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return memory_;
}

}  // namespace tavlenor::testing
