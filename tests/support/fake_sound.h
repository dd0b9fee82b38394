#pragma once
// A sound system for tests. It can be told to fail at each step, and it keeps a log of what
// happened to its buffers (created, written, played, stopped, released, with the virtual time), so
// a test can inspect a playback after the stream thread has released its buffer.
//
// Given a clock, its buffers play in the clock's time: the play position moves at the format's
// byte rate from play_looping on, round and round the buffer. Without one it stays where
// set_play_position put it.

#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <vector>

#include "platform/sound.h"
#include "support/manual_clock.h"

namespace tavlenor::testing {

class FakeSoundBuffer;

struct SoundEvent {
  enum Kind { created, lost, restored, written, played, stopped, released };
  Kind kind = created;
  int buffer = 0;              // 1 for the first buffer created, 2 for the next, ...
  int64_t time_us = 0;         // virtual time (0 without a clock)
  uint32_t offset = 0;         // written: where the bytes went; stopped: the play position
  std::vector<uint8_t> bytes;  // written: the bytes of the unlocked parts, in order
};

class FakeSoundSystem final : public platform::SoundSystem {
 public:
  std::unique_ptr<platform::SoundDevice> open_default_device() override;

  bool open_fails = false;
  bool cooperative_level_fails = false;
  bool create_buffer_fails = false;
  bool play_fails = false;
  // What the buffers report as their output delay.
  double output_delay_seconds = 0;
  // Lock calls, numbered from 1 for each buffer, that report a lost buffer.
  std::set<int> lost_locks;
  const ManualClock* clock = nullptr;
  // Called with every buffer the devices create (on the creating thread), so a test can reach it.
  std::function<void(FakeSoundBuffer&)> on_buffer_created;

  int devices_opened = 0;
  int buffers_created = 0;
  platform::PcmFormat last_format;
  uint32_t last_buffer_bytes = 0;

  std::vector<SoundEvent> events() const;
  // The events of one kind for one buffer.
  std::vector<SoundEvent> events(SoundEvent::Kind kind, int buffer) const;
  // The largest number of buffers that existed at the same time.
  int most_buffers_alive() const;

  // Used by the buffers.
  void record(SoundEvent event);
  int64_t now_us() const { return clock ? clock->now_us() : 0; }

 private:
  mutable std::mutex mutex_;
  std::vector<SoundEvent> events_;
  int alive_ = 0;
  int most_alive_ = 0;
};

class FakeSoundBuffer final : public platform::SoundBuffer {
 public:
  FakeSoundBuffer(FakeSoundSystem& system, int number, const platform::PcmFormat& format,
                  uint32_t bytes);
  ~FakeSoundBuffer() override;

  platform::LockStatus lock(uint32_t offset, uint32_t bytes, platform::BufferSpan& first,
                            platform::BufferSpan& second) override;
  void unlock(const platform::BufferSpan& first, const platform::BufferSpan& second) override;
  bool restore() override;
  bool play_looping() override;
  void stop() override;
  uint32_t play_position() override;
  double output_delay_seconds() const override { return system_.output_delay_seconds; }

  // From now on the play position stays at `position`, whatever the clock does.
  void set_play_position(uint32_t position);
  std::vector<uint8_t> bytes() const;

 private:
  uint32_t position_locked() const;
  SoundEvent event(SoundEvent::Kind kind) const;

  FakeSoundSystem& system_;
  const int number_;
  const platform::PcmFormat format_;
  mutable std::mutex mutex_;
  std::vector<uint8_t> memory_;
  int locks_ = 0;
  bool playing_ = false;
  bool pinned_ = false;
  int64_t started_us_ = 0;
  uint32_t position_ = 0;  // when pinned or stopped
};

}  // namespace tavlenor::testing
