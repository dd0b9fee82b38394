// Code page 932 through the Windows conversion functions. They accept a few things the program
// refuses elsewhere and refuse a few it accepts, so both are settled here, character by
// character, to give the same bytes and the same refusals on every system: the single bytes
// 0x80, 0xA0 and 0xFD..0xFF (and the characters Windows gives them) are not text, and the yen sign,
// the overline and the em dash are written as 0x5C, 0x7E and 0x815C.
#include <windows.h>

#include "platform/cp932.h"
#include "platform/utf16.h"

namespace tavlenor::platform {
namespace {

constexpr int kCodePage = 932;

bool is_lead_byte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool is_trail_byte(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }
bool is_single_byte(unsigned char b) { return b <= 0x7F || (b >= 0xA1 && b <= 0xDF); }

// The UTF-8 of the character at the start of `cp932`, and its length in bytes; nothing when no
// character starts there.
std::optional<std::string> decode_one(std::string_view cp932, size_t& length) {
  const auto lead = static_cast<unsigned char>(cp932[0]);
  if (is_single_byte(lead)) {
    length = 1;
  } else if (is_lead_byte(lead) && cp932.size() >= 2 &&
             is_trail_byte(static_cast<unsigned char>(cp932[1]))) {
    length = 2;
  } else {
    return std::nullopt;
  }
  wchar_t wide[2];
  const int n = MultiByteToWideChar(kCodePage, MB_ERR_INVALID_CHARS, cp932.data(),
                                    static_cast<int>(length), wide, 2);
  if (n <= 0) return std::nullopt;
  return utf16_to_utf8(std::wstring_view(wide, static_cast<size_t>(n)));
}

// The CP932 bytes of one character (one or two UTF-16 units); nothing when it has none.
std::optional<std::string> encode_one(std::wstring_view character) {
  if (character.size() == 1) {
    switch (character[0]) {
      case 0x00A5:
        return std::string("\x5C");
      case 0x203E:
        return std::string("\x7E");
      case 0x2014:
        return std::string("\x81\x5C");
      case 0x0080:
      case 0xF8F0:
      case 0xF8F1:
      case 0xF8F2:
      case 0xF8F3:
        return std::nullopt;
      default:
        break;
    }
  }
  char bytes[8];
  BOOL used_default = FALSE;
  const int n = WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, character.data(),
                                    static_cast<int>(character.size()), bytes, sizeof bytes,
                                    nullptr, &used_default);
  if (n <= 0 || used_default) return std::nullopt;
  return std::string(bytes, static_cast<size_t>(n));
}

}  // namespace

std::optional<std::string> utf8_to_cp932(std::string_view utf8) {
  const std::optional<std::wstring> wide = utf8_to_utf16(utf8);
  if (!wide) return std::nullopt;
  std::string out;
  for (size_t i = 0; i < wide->size();) {
    const bool pair = IS_HIGH_SURROGATE((*wide)[i]) && i + 1 < wide->size();
    const size_t units = pair ? 2 : 1;
    const std::optional<std::string> bytes = encode_one(std::wstring_view(*wide).substr(i, units));
    if (!bytes) return std::nullopt;
    out += *bytes;
    i += units;
  }
  return out;
}

std::optional<std::string> cp932_to_utf8(std::string_view cp932) {
  std::string out;
  while (!cp932.empty()) {
    size_t length = 0;
    const std::optional<std::string> character = decode_one(cp932, length);
    if (!character) return std::nullopt;
    out += *character;
    cp932.remove_prefix(length);
  }
  return out;
}

std::string cp932_to_utf8_lossy(std::string_view cp932) {
  std::string out;
  while (!cp932.empty()) {
    size_t length = 0;
    const std::optional<std::string> character = decode_one(cp932, length);
    if (character) {
      out += *character;
      cp932.remove_prefix(length);
    } else {
      out += "\xEF\xBF\xBD";  // U+FFFD for the byte that would not decode
      cp932.remove_prefix(1);
    }
  }
  return out;
}

}  // namespace tavlenor::platform
