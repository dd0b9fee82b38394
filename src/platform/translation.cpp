#include "platform/translation.h"

#include <atomic>
#include <vector>

namespace tavlenor::platform {
namespace {

std::atomic<const Translation*> g_translation{nullptr};

}  // namespace

void install_translation(const Translation* translation) { g_translation = translation; }

std::string translate(const char* context, std::string_view text) {
  std::string own(text);
  if (const Translation* t = g_translation.load()) {
    std::string found = t->find(context, own.c_str());
    if (!found.empty()) return found;
  }
  return own;
}

std::string fill(std::string_view pattern, std::initializer_list<std::string_view> arguments) {
  const std::vector<std::string_view> args(arguments);
  std::string filled;
  filled.reserve(pattern.size());
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '%' && i + 1 < pattern.size()) {
      const char next = pattern[i + 1];
      if (next == '%') {
        filled += '%';
        ++i;
        continue;
      }
      if (next >= '1' && next <= '9' && static_cast<size_t>(next - '1') < args.size()) {
        filled += args[static_cast<size_t>(next - '1')];
        ++i;
        continue;
      }
    }
    filled += c;
  }
  return filled;
}

}  // namespace tavlenor::platform
