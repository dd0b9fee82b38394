#pragma once
// A zip archive made in memory (libzip), for the compressed MusicXML file.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavlenor {

struct ZipEntry {
  std::string name;       // UTF-8, '/' between folders
  std::string_view data;  // kept alive by the caller until the archive is made
  bool compress = true;   // deflate; false stores the bytes as they are
};

// The archive's bytes, the entries in their order with a fixed modification time (so the same
// entries always make the same archive); nothing when libzip fails or the build has no libzip.
std::optional<std::vector<uint8_t>> zip_archive(const std::vector<ZipEntry>& entries);

// Whether this build can make archives (the Windows build has no libzip).
bool zip_archives_available();

}  // namespace tavlenor
