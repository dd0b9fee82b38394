#pragma once
// UTF-8 and the UTF-16 of the Windows system interfaces (Windows builds only).

#include <optional>
#include <string>
#include <string_view>

namespace tavlenor::platform {

// Nothing when `utf8` is not valid UTF-8.
std::optional<std::wstring> utf8_to_utf16(std::string_view utf8);
// Nothing when `utf16` is not valid UTF-16 (an unpaired surrogate).
std::optional<std::string> utf16_to_utf8(std::wstring_view utf16);
// For paths: text that is not valid UTF-8 names no file, so it becomes an empty name that opens
// nothing instead of another file's name.
std::wstring path_to_utf16(const char* path);

}  // namespace tavlenor::platform
