#include "io/smfbuf.h"

namespace tavlenor {

void smf_begin(VoiceDocument& document) {
  document.smfbuf.assign(kSmfSize, 0);
  document.smfbuf_used = 0;
}

bool smf_put_byte(VoiceDocument& document, int value) {
  // The allocated size is the capacity, so a put outside an export cannot write anywhere.
  if (document.smfbuf_used >= static_cast<int32_t>(document.smfbuf.size())) {
    show_message(document, platform::Owner::main_window, "smfbuf wroted over smfsize!", "Tavlenor");
    return false;
  }
  document.smfbuf[static_cast<size_t>(document.smfbuf_used)] = static_cast<uint8_t>(value & 0xff);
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
