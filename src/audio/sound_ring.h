#pragma once
// The looping buffer of a playback: two seconds of the WAVE file's own bytes, which the stream
// thread refills a second at a time while the sound output plays them round and round. The
// output's callback decodes the bytes from where it has read up to into the output's floats; how
// far playback has got is the output's count of frames taken, as a place in the ring.

#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "audio/sample_decoding.h"
#include "platform/sound.h"

namespace tavlenor {

// A writable stretch of the ring.
struct RingSpan {
  uint8_t* data = nullptr;
  uint32_t bytes = 0;
};

class SoundRing final : public platform::SoundCallback {
 public:
  // A ring of `bytes` bytes (whole frames of `layout`), every byte `silence` at first.
  SoundRing(const SampleFrameLayout& layout, uint32_t bytes, uint8_t silence);

  uint32_t bytes() const { return static_cast<uint32_t>(ring_.size()); }
  const SampleFrameLayout& layout() const { return layout_; }

  // The parts of the ring that `bytes` bytes from `offset` cover, to be written: up to the end
  // of the ring, then (only when the region wraps) from its start; `second` is empty otherwise.
  // False when the region does not fit the ring. The parts are a copy until unlock.
  bool lock(uint32_t offset, uint32_t bytes, RingSpan& first, RingSpan& second);
  // Makes the written parts audible: they go into the ring while the callback is held off, so
  // that it never reads half-written bytes.
  void unlock(const RingSpan& first, const RingSpan& second);

  // The byte offset in the ring that `frames` frames from the start lead to.
  uint32_t offset_of(uint64_t frames) const {
    return static_cast<uint32_t>(frames % frames_in_ring_) * layout_.frame_bytes();
  }

  // The output's callback: the next frames from the read position on, wrapping round.
  void next_block(std::span<float> samples) override;

 private:
  const SampleFrameLayout layout_;
  const uint64_t frames_in_ring_;
  std::vector<uint8_t> ring_;     // what the callback plays
  std::vector<uint8_t> staging_;  // what lock hands out
  std::mutex mutex_;
  uint32_t read_ = 0;  // byte offset of the next frame the callback decodes
};

}  // namespace tavlenor
