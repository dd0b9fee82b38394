#pragma once
// A sound system for tests: it can be told to fail at each step, and its buffers keep their bytes
// and a play position that the test (or a callback) moves.

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/sound.h"

namespace tavlenor::testing {

class FakeSoundBuffer;

class FakeSoundSystem final : public platform::SoundSystem {
 public:
  std::unique_ptr<platform::SoundDevice> open_default_device() override;

  bool open_fails = false;
  bool cooperative_level_fails = false;
  bool create_buffer_fails = false;
  int devices_opened = 0;
  int buffers_created = 0;
  platform::PcmFormat last_format;
  uint32_t last_buffer_bytes = 0;
  // Called with every buffer the devices create, so a test can reach it.
  std::function<void(FakeSoundBuffer&)> on_buffer_created;
};

class FakeSoundBuffer final : public platform::SoundBuffer {
 public:
  explicit FakeSoundBuffer(uint32_t bytes) : memory_(bytes) {}

  platform::LockStatus lock(uint32_t offset, uint32_t bytes, platform::BufferSpan& first,
                            platform::BufferSpan& second) override;
  void unlock(const platform::BufferSpan& first, const platform::BufferSpan& second) override;
  bool restore() override;
  bool play_looping() override;
  void stop() override;
  uint32_t play_position() override;

  // The play position reported from now on.
  void set_play_position(uint32_t position);
  std::vector<uint8_t> bytes() const;

  int locks = 0;
  int restores = 0;
  bool playing = false;
  int lost_locks_left = 0;  // the next this many locks report a lost buffer

 private:
  mutable std::mutex mutex_;
  std::vector<uint8_t> memory_;
  uint32_t position_ = 0;
};

}  // namespace tavlenor::testing
