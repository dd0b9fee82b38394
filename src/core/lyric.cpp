#include "core/lyric.h"

#include <algorithm>

#include "core/document.h"
#include "platform/cp932.h"

namespace tavlenor {
namespace {

// Second bytes of a Shift-JIS pair start at 0x40, so a byte below that or a DEL is always a
// character of its own: looking at every byte finds each such character and nothing else.
bool forbidden_byte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F || c == '"' || c == ',';
}

}  // namespace

std::optional<MessageId> lyric_problem(std::string_view lyric) {
  if (lyric.size() > static_cast<size_t>(kLyricBytes - 1)) return MessageId::lyric_too_long;
  if (std::any_of(lyric.begin(), lyric.end(), forbidden_byte)) {
    return MessageId::lyric_forbidden_character;
  }
  // The decoder refuses lone or unassigned bytes and a pair cut in half.
  if (!platform::cp932_to_utf8(lyric)) return MessageId::lyric_not_shift_jis;
  return std::nullopt;
}

std::optional<std::string_view> lyric_refusal(std::string_view lyric) {
  const std::optional<MessageId> problem = lyric_problem(lyric);
  if (!problem) return std::nullopt;
  switch (*problem) {
    case MessageId::lyric_too_long:
      return kLyricTooLong;
    case MessageId::lyric_forbidden_character:
      return kLyricForbiddenCharacter;
    default:
      return kLyricNotShiftJis;
  }
}

}  // namespace tavlenor
