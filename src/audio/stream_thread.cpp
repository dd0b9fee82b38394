#include "audio/stream_thread.h"

#include "audio/playback.h"

namespace tavlenor {
namespace {

// The play position is read about every 100 ms; a stop request ends the wait at once (within
// 10 ms on a clock that cannot be woken).
constexpr uint32_t kPollMs = 100;
constexpr int kShortReadsToEnd = 3;
// What the sound server holds beyond the output's own delay (its sink's latency, seen up to
// 70 ms here).
constexpr uint32_t kServerHoldsMs = 100;

struct LockedParts {
  RingSpan first;
  RingSpan second;
};

bool stop_requested(const StreamJob& stream) {
  return stream.stop_state.load(std::memory_order_acquire) == kStopRequested;
}

bool lock_parts(SoundRing& ring, uint32_t offset, uint32_t bytes, LockedParts& parts) {
  parts = {};
  return ring.lock(offset, bytes, parts.first, parts.second);
}

class Stream {
 public:
  explicit Stream(StreamJob& stream)
      : stream_(stream),
        clock_(*stream.clock),
        ring_(*stream.ring),
        output_(*stream.output),
        second_bytes_(stream.second_bytes),
        buffer_bytes_(stream.sound_buffer_bytes) {}

  // Plays until the range has run out, a stop is requested or the device fails.
  void play() {
    LockedParts parts;
    if (!lock_parts(ring_, 0, second_bytes_, parts)) return;
    refill(stream_, parts.first, parts.second);
    ring_.unlock(parts.first, parts.second);
    if (!output_.start() || stop_requested(stream_)) return;
    next_ = parts.first.bytes;
    wrap_ = false;
    for (;;) {
      if (!lock_parts(ring_, next_, second_bytes_, parts)) return;
      if (parts.first.bytes == 0 && parts.second.bytes == 0) {
        ring_.unlock(parts.first, parts.second);
        return;
      }
      refill(stream_, parts.first, parts.second);
      ring_.unlock(parts.first, parts.second);
      if (stream_.short_reads >= kShortReadsToEnd) {
        play_out();
        output_.stop();
        return;
      }
      if (!wait_until_written_region_plays()) return;
      advance(parts);
      if (stop_requested(stream_)) return;
    }
  }

 private:
  // The output still holds what it has taken and not yet played: it plays out before the output
  // stops (a stop request ends the wait).
  void play_out() {
    const double delay = output_.output_delay_seconds();
    if (!(delay > 0) || delay >= 1) return;
    clock_.sleep_while(static_cast<uint32_t>(delay * 1000) + kServerHoldsMs, stream_.stop_state,
                       kStreaming);
  }

  // Waits until the play position has entered the region just written, which means the other
  // half has been played and may be refilled. False when a stop was requested meanwhile.
  bool wait_until_written_region_plays() {
    uint32_t last = 0;
    for (;;) {
      const uint32_t c = ring_.offset_of(output_.frames_taken());
      if (!wrap_ && c > next_) return true;
      // The position has wrapped to the buffer's start when it is lower than at the last look, or
      // right at the start; an unmoved one elsewhere has not (the output may take a block less
      // often than the thread looks).
      if (wrap_ && (c < last || c == 0)) wrap_ = false;
      last = c;
      clock_.sleep_while(kPollMs, stream_.stop_state, kStreaming);
      if (stop_requested(stream_)) return false;
    }
  }

  void advance(const LockedParts& parts) {
    if (parts.second.bytes > 0) {
      next_ = parts.second.bytes;
      wrap_ = true;
      return;
    }
    next_ += parts.first.bytes;
    wrap_ = next_ >= buffer_bytes_;
    if (wrap_) next_ = 0;
  }

  StreamJob& stream_;
  platform::Clock& clock_;
  SoundRing& ring_;
  platform::SoundOutput& output_;
  const uint32_t second_bytes_;
  const uint32_t buffer_bytes_;
  uint32_t next_ = 0;
  bool wrap_ = false;
};

}  // namespace

void run_stream(StreamJob& stream) {
  Stream(stream).play();
  stream.output->stop();
  stream.output.reset();
  // The very last shared write: once the main thread reads 2, the output is gone and the file
  // handle is no longer in use.
  stream.stop_state.store(kStreamFinished, std::memory_order_release);
}

}  // namespace tavlenor
