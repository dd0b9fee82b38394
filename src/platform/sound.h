#pragma once
// The sound output: the device asks the program for each next block of samples, on a thread of
// its own, and says how many frames it has taken. Samples are interleaved 32-bit floats, full scale
// +-1, at the rate and channel count the program opens the output with; turning them into what the
// hardware takes is the backend's business. Backends: SDL2, a silent device paced by the clock,
// and a fake for the tests.

#include <cstdint>
#include <memory>
#include <span>

namespace tavlenor::platform {

// What an output plays: `channels` interleaved float samples per frame, `sample_rate` frames a
// second.
struct OutputFormat {
  uint32_t sample_rate = 0;
  uint16_t channels = 0;
  // The frames per block the program would like the device to ask for; 0: the device's choice.
  uint32_t block_frames = 0;

  bool operator==(const OutputFormat&) const = default;
};

// Where an output takes its samples from.
class SoundCallback {
 public:
  virtual ~SoundCallback() = default;
  // Fills `samples` (whole frames) with the next block. Called by the device, never twice at
  // once, between start and stop of the output; it must return quickly and never wait for the
  // program's other threads for long.
  virtual void next_block(std::span<float> samples) = 0;
};

// An output opened on a device, pulling from one callback.
class SoundOutput {
 public:
  // Stops the output first.
  virtual ~SoundOutput() = default;
  // The device starts asking for blocks. False when it cannot play.
  virtual bool start() = 0;
  // The device stops asking; once stop returns, no call of the callback runs or will start.
  virtual void stop() = 0;
  // The frames the device has taken from the callback since start.
  virtual uint64_t frames_taken() = 0;
  // How long after the device takes a block it is heard, in seconds, as far as the device knows
  // (0 when it does not).
  virtual double output_delay_seconds() const { return 0; }
};

class SoundDevice {
 public:
  virtual ~SoundDevice() = default;
  // An output in `format` that pulls from `callback` (which must outlive it), or nothing when
  // the device cannot play that format.
  virtual std::unique_ptr<SoundOutput> open_output(const OutputFormat& format,
                                                   SoundCallback& callback) = 0;
};

class SoundSystem {
 public:
  virtual ~SoundSystem() = default;
  // The default output device, or nothing when there is none.
  virtual std::unique_ptr<SoundDevice> open_default_device() = 0;
};

}  // namespace tavlenor::platform
