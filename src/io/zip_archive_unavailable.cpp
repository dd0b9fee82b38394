// The Windows build has no libzip: it makes no archives.

#include "io/zip_archive.h"

namespace tavlenor {

std::optional<std::vector<uint8_t>> zip_archive(const std::vector<ZipEntry>&) {
  return std::nullopt;
}

bool zip_archives_available() { return false; }

}  // namespace tavlenor
