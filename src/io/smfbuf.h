#pragma once
// The exporters' fixed-capacity output buffer, local to one export.

#include <cstdint>
#include <vector>

#include "platform/dialogs.h"

namespace tavlenor {

constexpr int32_t kSmfSize = 2'097'152;

// The MIDI variable-length form of `value`: seven bits per byte, most significant group first,
// leading zero groups left out, bit 7 set on every byte but the last. Returns the byte count.
int varlen_bytes(uint32_t value, uint8_t (&bytes)[5]);

// Bytes of one export. A put past the capacity shows the overflow message through `dialogs` and
// stores nothing.
class SmfBuffer {
 public:
  explicit SmfBuffer(platform::Dialogs& dialogs) : dialogs_(dialogs), smfbuf(kSmfSize, 0) {}

  bool put_byte(int value);
  bool put_line(const char* text);
  bool put_varlen(uint32_t value);

  const uint8_t* data() const { return smfbuf.data(); }
  int32_t used() const { return smfbuf_used; }
  int32_t capacity() const { return static_cast<int32_t>(smfbuf.size()); }

 private:
  platform::Dialogs& dialogs_;
  std::vector<uint8_t> smfbuf;
  int32_t smfbuf_used = 0;
};

}  // namespace tavlenor
