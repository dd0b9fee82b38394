#pragma once
// Conversion between UTF-8 (the interface's text) and code page 932 (the lyrics' bytes in the
// document, the project file and the exports).

#include <optional>
#include <string>
#include <string_view>

namespace tavlenor::platform {

// Nothing when a character has no CP932 form.
std::optional<std::string> utf8_to_cp932(std::string_view utf8);
// Nothing when the bytes are not valid CP932.
std::optional<std::string> cp932_to_utf8(std::string_view cp932);
// The longest prefix of CP932 bytes that fits `limit` bytes without splitting a character.
std::string cp932_prefix(std::string_view bytes, size_t limit);

// For drawing: bytes that do not decode are shown as U+FFFD instead of dropping the whole text.
std::string cp932_to_utf8_lossy(std::string_view cp932);

}  // namespace tavlenor::platform
