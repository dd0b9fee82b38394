#include "io/smfbuf.h"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace tavlenor {
namespace {

constexpr size_t kFirstCapacity = 64 * 1024;

// Makes room for one more byte, doubling the memory up to the limit. False when the limit is
// reached or the memory cannot be had. Only a begun export has memory at all, so a put outside
// an export writes nowhere.
bool room_for_a_byte(VoiceDocument& d) {
  std::vector<uint8_t>& buffer = d.smfbuf;
  if (buffer.capacity() == 0 || d.smfbuf_used >= d.smfbuf_limit) return false;
  if (buffer.size() < buffer.capacity()) return true;
  const auto wanted = std::min<int64_t>(d.smfbuf_limit, 2 * static_cast<int64_t>(buffer.capacity()));
  try {
    buffer.reserve(static_cast<size_t>(wanted));
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  return true;
}

}  // namespace

void smf_begin(VoiceDocument& document) {
  document.smfbuf.clear();
  document.smfbuf.reserve(kFirstCapacity);
  document.smfbuf_used = 0;
}

bool smf_put_byte(VoiceDocument& document, int value) {
  if (!room_for_a_byte(document)) {
    show_message(document, platform::Owner::main_window, "smfbuf wroted over smfsize!", "Tavlenor");
    return false;
  }
  document.smfbuf.push_back(static_cast<uint8_t>(value & 0xff));
  ++document.smfbuf_used;
  return true;
}

bool smf_put_line(VoiceDocument& document, const char* text) {
  bool stored = true;
  for (const char* p = text; *p != '\0'; ++p) {
    stored = smf_put_byte(document, static_cast<unsigned char>(*p)) && stored;
  }
  return smf_put_byte(document, 0x0A) && stored;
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

bool smf_put_varlen(VoiceDocument& document, uint32_t value) {
  uint8_t bytes[5];
  const int count = varlen_bytes(value, bytes);
  bool stored = true;
  for (int i = 0; i < count; ++i) stored = smf_put_byte(document, bytes[i]) && stored;
  return stored;
}

void smf_end(VoiceDocument& document) {
  std::vector<uint8_t>().swap(document.smfbuf);  // frees the memory, not only the contents
}

}  // namespace tavlenor
