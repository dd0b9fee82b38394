#include "io/zip_archive.h"

#include <zip.h>

#include <cstdio>
#include <ctime>
#include <memory>

namespace tavlenor {
namespace {

// 2 January 1980, UTC: a day into the zip format's calendar in every time zone.
constexpr std::time_t kEntryTime = 315'532'800 + 86'400;

struct SourceRelease {
  void operator()(zip_source_t* source) const { zip_source_free(source); }
};
using Source = std::unique_ptr<zip_source_t, SourceRelease>;

bool add_entry(zip_t* archive, const ZipEntry& entry) {
  zip_source_t* source = zip_source_buffer(archive, entry.data.data(), entry.data.size(), 0);
  if (source == nullptr) return false;
  const zip_int64_t index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    zip_source_free(source);
    return false;
  }
  const auto at = static_cast<zip_uint64_t>(index);
  return zip_set_file_compression(archive, at, entry.compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0) ==
             0 &&
         zip_file_set_mtime(archive, at, kEntryTime, 0) == 0;
}

// Writes the entries into `buffer` (a source that outlives the archive).
bool write_entries(zip_source_t* buffer, const std::vector<ZipEntry>& entries) {
  zip_error_t error;
  zip_error_init(&error);
  // The archive takes a reference of its own to the source, so that the bytes outlive it.
  zip_source_keep(buffer);
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  zip_error_fini(&error);
  if (archive == nullptr) {
    zip_source_free(buffer);  // the reference the archive did not take
    return false;
  }
  for (const ZipEntry& entry : entries) {
    if (!add_entry(archive, entry)) {
      zip_discard(archive);
      return false;
    }
  }
  if (zip_close(archive) != 0) {
    zip_discard(archive);
    return false;
  }
  return true;
}

std::optional<std::vector<uint8_t>> read_all(zip_source_t* buffer) {
  if (zip_source_open(buffer) != 0) return std::nullopt;
  std::vector<uint8_t> bytes;
  uint8_t block[1 << 14];
  zip_int64_t got = 0;
  while ((got = zip_source_read(buffer, block, sizeof block)) > 0) {
    bytes.insert(bytes.end(), block, block + got);
  }
  zip_source_close(buffer);
  if (got < 0) return std::nullopt;
  return bytes;
}

}  // namespace

std::optional<std::vector<uint8_t>> zip_archive(const std::vector<ZipEntry>& entries) {
  zip_error_t error;
  zip_error_init(&error);
  const Source buffer(zip_source_buffer_create(nullptr, 0, 0, &error));
  zip_error_fini(&error);
  if (!buffer) return std::nullopt;
  if (!write_entries(buffer.get(), entries)) return std::nullopt;
  return read_all(buffer.get());
}

bool zip_archives_available() { return true; }

}  // namespace tavlenor
