#pragma once
// Conversion between UTF-8 (the interface's text) and code page 932 (the lyrics' bytes in the
// document, the project file and the exports).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tavlenor::platform {

// Nothing when a character has no CP932 form.
std::optional<std::string> utf8_to_cp932(std::string_view utf8);
// Nothing when the bytes are not valid CP932.
std::optional<std::string> cp932_to_utf8(std::string_view cp932);
// The longest prefix of CP932 bytes that fits `limit` bytes without splitting a character (a lead
// byte 81..9F or E0..FC starts a pair).
inline std::string cp932_prefix(std::string_view bytes, size_t limit) {
  size_t end = 0;
  while (end < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[end]);
    const bool double_byte = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
    const size_t length = double_byte ? 2 : 1;
    if (end + length > limit) break;
    end += length;
  }
  return std::string(bytes.substr(0, end));
}

// For drawing: bytes that do not decode are shown as U+FFFD instead of dropping the whole text.
std::string cp932_to_utf8_lossy(std::string_view cp932);

}  // namespace tavlenor::platform
