#include "platform/config_folder.h"

#include <cstdlib>
#include <string_view>

namespace tavlenor::platform {
namespace {

// An environment variable's value when it names an absolute path.
std::optional<std::string> absolute_variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  const std::string_view text(value);
#ifdef _WIN32
  const bool absolute = text.size() >= 3 && text[1] == ':' && (text[2] == '\\' || text[2] == '/');
#else
  const bool absolute = !text.empty() && text.front() == '/';
#endif
  if (!absolute) return std::nullopt;
  return std::string(text);
}

}  // namespace

std::optional<std::string> user_config_folder() {
#ifdef _WIN32
  if (std::optional<std::string> app_data = absolute_variable("APPDATA")) {
    return *app_data + "\\tavlenor";
  }
  return std::nullopt;
#else
  // A relative XDG_CONFIG_HOME is invalid and ignored, as the base directory rules say.
  if (std::optional<std::string> config = absolute_variable("XDG_CONFIG_HOME")) {
    return *config + "/tavlenor";
  }
  if (std::optional<std::string> home = absolute_variable("HOME")) {
    return *home + "/.config/tavlenor";
  }
  return std::nullopt;
#endif
}

}  // namespace tavlenor::platform
