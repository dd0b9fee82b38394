#include "platform/sound.h"

#include <algorithm>

namespace tavlenor::platform {

LockStatus lock_region(std::span<uint8_t> memory, uint32_t offset, uint32_t bytes,
                       BufferSpan& first, BufferSpan& second) {
  const auto size = static_cast<uint32_t>(memory.size());
  if (offset >= size || bytes > size) return LockStatus::failed;
  const uint32_t head = std::min(bytes, size - offset);
  first = {memory.data() + offset, head};
  second = {bytes > head ? memory.data() : nullptr, bytes - head};
  return LockStatus::ok;
}

}  // namespace tavlenor::platform
