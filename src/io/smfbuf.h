#pragma once
// The exporters' output buffer, local to one export. It grows as the export needs, up to its limit
// (the 32-bit length of a MIDI track); a byte beyond that, or beyond the memory there is, is
// refused, and the buffer remembers it: the export then reports the overflow.

#include <cstdint>
#include <span>
#include <vector>

#include "io/export_options.h"

namespace tavlenor {

// The MIDI variable-length form of `value`: seven bits per byte, most significant group first,
// leading zero groups left out, bit 7 set on every byte but the last. Returns the byte count.
int varlen_bytes(uint32_t value, uint8_t (&bytes)[5]);

class SmfBuffer {
 public:
  // An empty buffer; `limit` is lowered by tests.
  explicit SmfBuffer(int64_t limit = kSmfLimit);

  bool put_byte(int value);
  bool put_line(const char* text);
  bool put_varlen(uint32_t value);

  const uint8_t* data() const { return smfbuf.data(); }
  int64_t used() const { return smfbuf_used; }
  std::span<const uint8_t> bytes() const { return smfbuf; }
  // The memory held now (it grows by doubling).
  size_t capacity() const { return smfbuf.capacity(); }
  // Whether a byte was refused: the buffer does not hold all that was put into it.
  bool overflowed() const { return overflowed_; }

 private:
  bool room_for_a_byte();

  std::vector<uint8_t> smfbuf;
  int64_t smfbuf_used = 0;
  int64_t smfbuf_limit;
  bool overflowed_ = false;
};

}  // namespace tavlenor
