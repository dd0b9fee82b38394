#pragma once
// Files as the layers above see them. Paths are byte strings: on POSIX systems the file system's
// own bytes, passed through unchanged; on Windows UTF-8, converted to the system's UTF-16 names.
// Files are always opened in binary mode, so the bytes written are the bytes that land on disk.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

namespace tavlenor::platform {

// The characters that separate a path's folders.
#ifdef _WIN32
inline constexpr const char* kPathSeparators = "/\\";
#else
inline constexpr const char* kPathSeparators = "/";
#endif

// std::fopen with the path rules above; `mode` is one of fopen's ("rb", "wb", ...).
std::FILE* open_file(const char* path, const char* mode);

// What a path names, to a reader (symbolic links followed): a regular file, a folder, something
// else (a pipe, a device, a socket), or nothing that can be looked at.
enum class PathKind { missing, regular, folder, other };
PathKind path_kind(const char* path);

// Opens `path` for binary reading when it is a regular file, and never waits on it: a pipe
// without a writer or a device is looked at without blocking and not opened. Null with errno
// set otherwise (EISDIR for a folder, EINVAL for anything else that is not a regular file).
std::FILE* open_regular_file(const char* path);

// The path for the standard library's streams (std::ifstream and the like).
std::filesystem::path native_path(const char* path);

// Positions an open file at `offset` bytes from its start, past 2 GiB as well; false on failure.
bool seek_file(std::FILE* file, int64_t offset);

// Whether two paths name the same file, so that writing one would replace the other: the same
// file on disk (a hard link or a symbolic link to it included), or, where a path names nothing
// yet, the same name in the same folder. False when either cannot be looked at.
bool same_file(const char* a, const char* b);

// The size of an open regular file; -1 when it is something else (a device, a pipe) or unknown.
int64_t regular_file_size(std::FILE* file);

// Asks the system to back the memory at `data` (`bytes` long, about to be filled) with its pages
// at once, in one call, instead of one page fault at a time as they are first written. Ordinary
// pages: large pages would fault fewer times, but where the system has to clear them first
// (memory that sat free for a while) a long recording loads several times slower. Only a hint;
// the memory is usable either way.
void populate_pages(void* data, size_t bytes);

// The folder relative paths are resolved against; nothing when it cannot be named.
std::optional<std::string> current_directory();

// `path` made absolute against the current folder, without looking at the file system: "." and
// empty parts dropped, ".." kept (on POSIX systems a symbolic link may stand before it). On
// Windows backslashes separate as well, and ".." is resolved as the system does. Nothing when the
// current folder cannot be named.
std::optional<std::string> absolute_path(const std::string& path);

// A stretch of a file mapped read-only into memory, followed by zeros: the file's pages
// themselves, neither copied nor cleared. Safe against the file shrinking while it is mapped:
// what the file no longer holds reads as zeros instead of stopping the program.
class FileMapping {
 public:
  FileMapping() = default;
  ~FileMapping();
  FileMapping(const FileMapping&) = delete;
  FileMapping& operator=(const FileMapping&) = delete;

  // Maps the `bytes` bytes from `offset` of the file at `path`, followed by `zeros` zero bytes;
  // false (nothing mapped) when the file holds fewer or the system cannot map it.
  bool map(const char* path, int64_t offset, int64_t bytes, int64_t zeros);
  // The first mapped byte, aligned as `offset` is; null when nothing is mapped.
  const void* data() const { return data_; }

 private:
  void release();

  const void* data_ = nullptr;
  void* region_ = nullptr;
  size_t region_bytes_ = 0;
  int slot_ = -1;  // where the region is registered for the handler of a shrunken file
};

// A file opened read-only for reading large stretches with few system calls.
class ReadOnlyFile {
 public:
  ReadOnlyFile() = default;
  ~ReadOnlyFile();
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  // Opens an existing regular file (never waiting on a pipe or a device, which it refuses); false
  // when it cannot be opened.
  bool open(const char* path);
  void close();
  bool is_open() const;

  // Positions the next read at `offset` bytes from the start of the file.
  bool seek(int64_t offset);
  // Reads up to `bytes` bytes: the number read, 0 at the end of the file, -1 on a read error.
  int64_t read_some(void* destination, size_t bytes);

 private:
#ifdef _WIN32
  void* handle_ = nullptr;  // the system's file handle
#else
  int fd_ = -1;
#endif
};

}  // namespace tavlenor::platform
