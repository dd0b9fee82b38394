#include "audio/sound_ring.h"

#include <algorithm>
#include <cstring>

namespace tavlenor {

SoundRing::SoundRing(const SampleFrameLayout& layout, uint32_t bytes, uint8_t silence)
    : layout_(layout),
      frames_in_ring_(std::max<uint64_t>(bytes / std::max(layout.frame_bytes(), 1u), 1)),
      ring_(bytes, silence),
      staging_(bytes, silence) {}

bool SoundRing::lock(uint32_t offset, uint32_t bytes, RingSpan& first, RingSpan& second) {
  const auto size = static_cast<uint32_t>(staging_.size());
  if (offset >= size || bytes > size) return false;
  const uint32_t head = std::min(bytes, size - offset);
  first = {staging_.data() + offset, head};
  second = {bytes > head ? staging_.data() : nullptr, bytes - head};
  return true;
}

void SoundRing::unlock(const RingSpan& first, const RingSpan& second) {
  const std::lock_guard<std::mutex> guard(mutex_);
  for (const RingSpan& part : {first, second}) {
    if (part.bytes == 0) continue;
    const auto offset = static_cast<size_t>(part.data - staging_.data());
    std::memcpy(ring_.data() + offset, part.data, part.bytes);
  }
}

void SoundRing::next_block(std::span<float> samples) {
  const std::lock_guard<std::mutex> guard(mutex_);
  const uint32_t frame_bytes = layout_.frame_bytes();
  const auto size = static_cast<uint32_t>(ring_.size());
  size_t done = 0;
  while (done < samples.size() && size >= frame_bytes && frame_bytes > 0) {
    const size_t frames_left = (samples.size() - done) / layout_.channels;
    if (frames_left == 0) break;
    const size_t frames = std::min<size_t>(frames_left, (size - read_) / frame_bytes);
    if (frames == 0) {  // a ring of whole frames never gets here
      read_ = 0;
      continue;
    }
    const size_t count = frames * layout_.channels;
    decode_samples(layout_, ring_.data() + read_, count, samples.data() + done);
    done += count;
    read_ = static_cast<uint32_t>((read_ + frames * frame_bytes) % size);
  }
  std::fill(samples.begin() + static_cast<ptrdiff_t>(done), samples.end(), 0.0f);
}

}  // namespace tavlenor
