#pragma once
// A sound system for tests. It can be told to fail at each step, and it keeps a log of what
// happened to its outputs (opened, started, stopped, closed, with the virtual time) and every
// sample they took from their callbacks, so a test can inspect a playback after the stream thread
// has released its output.
//
// Given a clock, its outputs play in the clock's time: the frames taken follow the clock at the
// output's rate from start on, and whenever an output is asked how far it is (or stopped) it
// takes the blocks that have come due from its callback. Without a clock nothing is ever due.

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "platform/sound.h"
#include "support/manual_clock.h"

namespace tavlenor::testing {

struct SoundEvent {
  enum Kind { opened, started, stopped, closed };
  Kind kind = opened;
  int output = 0;       // 1 for the first output opened, 2 for the next, ...
  int64_t time_us = 0;  // virtual time (0 without a clock)
  uint64_t frames = 0;  // stopped: the frames taken
};

class FakeSoundSystem final : public platform::SoundSystem {
 public:
  std::unique_ptr<platform::SoundDevice> open_default_device() override;

  bool open_fails = false;
  bool open_output_fails = false;
  bool start_fails = false;
  // What the outputs report as their output delay.
  double output_delay_seconds = 0;
  // Frames per block the outputs take; 0: the format's, or a hundredth of a second.
  uint32_t block_frames = 0;
  // The outputs take each block when it starts to play and count the frames of the blocks taken,
  // as a real device's callback does (its position moves a block at a time, ahead of the sound);
  // otherwise a block is taken once it has played and the count is the clock's.
  bool counts_blocks_ahead = false;
  const ManualClock* clock = nullptr;

  int devices_opened = 0;
  int outputs_opened = 0;
  platform::OutputFormat last_format;

  std::vector<SoundEvent> events() const;
  // The events of one kind for one output.
  std::vector<SoundEvent> events(SoundEvent::Kind kind, int output) const;
  // The largest number of outputs that existed at the same time.
  int most_outputs_alive() const;
  // Every sample output `output` took from its callback, in order.
  std::vector<float> taken(int output = 1) const;

  // Used by the outputs.
  void record(SoundEvent event);
  void record_taken(int output, const std::vector<float>& block);
  int64_t now_us() const { return clock ? clock->now_us() : 0; }

 private:
  mutable std::mutex mutex_;
  std::vector<SoundEvent> events_;
  std::map<int, std::vector<float>> taken_;
  int alive_ = 0;
  int most_alive_ = 0;
};

}  // namespace tavlenor::testing
