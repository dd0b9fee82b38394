#include "io/smfbuf.h"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace tavlenor {
namespace {

constexpr size_t kFirstCapacity = 64 * 1024;

}  // namespace

SmfBuffer::SmfBuffer(int64_t limit) : smfbuf_limit(limit) { smfbuf.reserve(kFirstCapacity); }

// Makes room for one more byte, doubling the memory up to the limit. False when the limit is
// reached or the memory cannot be had.
bool SmfBuffer::room_for_a_byte() {
  if (smfbuf.capacity() == 0 || smfbuf_used >= smfbuf_limit) return false;
  if (smfbuf.size() < smfbuf.capacity()) return true;
  const auto wanted = std::min<int64_t>(smfbuf_limit, 2 * static_cast<int64_t>(smfbuf.capacity()));
  try {
    smfbuf.reserve(static_cast<size_t>(wanted));
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  return true;
}

bool SmfBuffer::put_byte(int value) {
  if (!room_for_a_byte()) {
    overflowed_ = true;
    return false;
  }
  smfbuf.push_back(static_cast<uint8_t>(value & 0xff));
  ++smfbuf_used;
  return true;
}

bool SmfBuffer::put_line(const char* text) {
  bool stored = true;
  for (const char* p = text; *p != '\0'; ++p) {
    stored = put_byte(static_cast<unsigned char>(*p)) && stored;
  }
  return put_byte(0x0A) && stored;
}

int varlen_bytes(uint32_t value, uint8_t (&bytes)[5]) {
  int groups = 1;
  while (groups < 5 && (value >> (7 * groups)) != 0) ++groups;
  for (int g = groups - 1, i = 0; g >= 0; --g, ++i) {
    const auto bits = static_cast<uint8_t>((value >> (7 * g)) & 0x7F);
    bytes[i] = g > 0 ? static_cast<uint8_t>(bits | 0x80) : bits;
  }
  return groups;
}

bool SmfBuffer::put_varlen(uint32_t value) {
  uint8_t bytes[5];
  const int count = varlen_bytes(value, bytes);
  bool stored = true;
  for (int i = 0; i < count; ++i) stored = put_byte(bytes[i]) && stored;
  return stored;
}

}  // namespace tavlenor
