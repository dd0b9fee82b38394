#include "cli/text_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/wave.h"
#include "platform/files.h"

namespace tavlenor::cli {

std::optional<std::string> read_text(const char* path) {
  errno = 0;
  const CFile file(platform::open_file(path, "rb"));
  std::string text;
  if (file) {
    // One byte more than the limit tells a longer file (or an endless device) from one that fits.
    text.resize(kLongestTextFile + 1);
    text.resize(std::fread(text.data(), 1, text.size(), file.get()));
  }
  if (!file || std::ferror(file.get())) {
    std::fprintf(stderr, "tavlenor-cli: cannot read %s: %s\n", path, std::strerror(errno));
    return std::nullopt;
  }
  if (text.size() > kLongestTextFile) {
    std::fprintf(stderr,
                 "tavlenor-cli: %s is longer than 1 MiB, which is no lyrics file; nothing "
                 "was changed\n",
                 path);
    return std::nullopt;
  }
  return text;
}

}  // namespace tavlenor::cli
