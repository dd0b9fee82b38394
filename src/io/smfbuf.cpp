#include "io/smfbuf.h"

#include "core/result.h"

namespace tavlenor {

bool SmfBuffer::put_byte(int value) {
  if (smfbuf_used >= static_cast<int32_t>(smfbuf.size())) {
    show_result(dialogs_, Result::failed(MessageId::export_buffer_full));
    return false;
  }
  smfbuf[static_cast<size_t>(smfbuf_used)] = static_cast<uint8_t>(value & 0xff);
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
