#pragma once
// The sound device: a looping buffer of PCM bytes that the device plays round and round while the
// program refills the half that has just been played. Backends: SDL2, a silent device paced by the
// clock, and a fake for the tests.

#include <cstdint>
#include <memory>
#include <span>

namespace tavlenor::platform {

// How the samples of a sound buffer are coded.
enum class SampleKind : uint8_t {
  integer,     // unsigned 8-bit, signed 16/24/32-bit little-endian
  ieee_float,  // 32- or 64-bit little-endian floating point, full scale +-1
  alaw,        // 8-bit A-law
  mulaw,       // 8-bit mu-law
};

// The sample format of a WAVE file, as the device is asked to play it.
struct PcmFormat {
  uint16_t channels = 0;
  uint32_t samples_per_second = 0;
  uint32_t bytes_per_second = 0;
  uint16_t block_align = 0;  // bytes per sample frame
  uint16_t bits_per_sample = 0;
  SampleKind kind = SampleKind::integer;
};

// A writable stretch of a locked buffer.
struct BufferSpan {
  uint8_t* data = nullptr;
  uint32_t bytes = 0;
};

enum class LockStatus {
  ok,
  buffer_lost,  // the device took the memory away; restore() and lock again
  failed,
};

// The parts of a looping buffer's `memory` that a lock of `bytes` from `offset` covers: up to the
// end of the buffer, then (only when the region wraps) from its start. `failed` when the region
// does not fit the buffer.
LockStatus lock_region(std::span<uint8_t> memory, uint32_t offset, uint32_t bytes,
                       BufferSpan& first, BufferSpan& second);

class SoundBuffer {
 public:
  // Releasing the buffer stops it.
  virtual ~SoundBuffer() = default;

  // Locks `bytes` bytes from `offset`; a region that runs past the end of the buffer comes back in
  // two parts (the second starting at offset 0), otherwise `second` is empty.
  virtual LockStatus lock(uint32_t offset, uint32_t bytes, BufferSpan& first,
                          BufferSpan& second) = 0;
  // Makes the written parts audible.
  virtual void unlock(const BufferSpan& first, const BufferSpan& second) = 0;
  virtual bool restore() = 0;
  // Plays from the start of the buffer, wrapping round until stopped.
  virtual bool play_looping() = 0;
  virtual void stop() = 0;
  // Byte offset in the buffer that is being played.
  virtual uint32_t play_position() = 0;
  // How long after the device takes a sample from the buffer it is heard, in seconds, as far as
  // the device knows (0 when it does not).
  virtual double output_delay_seconds() const { return 0; }
};

class SoundDevice {
 public:
  virtual ~SoundDevice() = default;
  // Shares the device with other programs, on behalf of the main window.
  virtual bool set_cooperative_level() = 0;
  // A looping buffer of exactly `bytes` bytes in `format`, or nothing.
  virtual std::unique_ptr<SoundBuffer> create_buffer(const PcmFormat& format, uint32_t bytes) = 0;
};

class SoundSystem {
 public:
  virtual ~SoundSystem() = default;
  // The default output device, or nothing when there is none.
  virtual std::unique_ptr<SoundDevice> open_default_device() = 0;
};

}  // namespace tavlenor::platform
