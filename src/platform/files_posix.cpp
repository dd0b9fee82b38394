#include "platform/files.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>

namespace tavlenor::platform {

std::FILE* open_file(const char* path, const char* mode) { return std::fopen(path, mode); }

namespace {

// A descriptor for reading `path` when it is a regular file; -1 with errno otherwise. O_NONBLOCK
// keeps the open of a pipe from waiting for a writer; it is dropped again for the reads.
int open_regular(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fd;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    const int error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    errno = error;
    return -1;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags != -1) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

}  // namespace

PathKind path_kind(const char* path) {
  struct stat info {};
  if (::stat(path, &info) != 0) return PathKind::missing;
  return S_ISREG(info.st_mode)   ? PathKind::regular
         : S_ISDIR(info.st_mode) ? PathKind::folder
                                 : PathKind::other;
}

std::FILE* open_regular_file(const char* path) {
  const int fd = open_regular(path);
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, "rb");
  if (file == nullptr) ::close(fd);
  return file;
}

std::filesystem::path native_path(const char* path) { return std::filesystem::path(path); }

bool seek_file(std::FILE* file, int64_t offset) {
  return offset >= 0 && ::fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
}

int64_t regular_file_size(std::FILE* file) {
  struct stat info {};
  if (::fstat(::fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  return info.st_size;
}

void prefer_large_pages(void* data, size_t bytes) {
#ifdef MADV_HUGEPAGE
  // Only whole large pages inside the block can be advised.
  constexpr uintptr_t kLargePage = uintptr_t{2} << 20;
  const auto begin = reinterpret_cast<uintptr_t>(data);
  const uintptr_t first = (begin + kLargePage - 1) & ~(kLargePage - 1);
  const uintptr_t last = (begin + bytes) & ~(kLargePage - 1);
  if (last > first) {
    ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
  }
#else
  (void)data;
  (void)bytes;
#endif
}

std::optional<std::string> current_directory() {
  std::vector<char> buffer(256);
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size()) != nullptr) return std::string(buffer.data());
    if (errno != ERANGE) return std::nullopt;
    buffer.resize(buffer.size() * 2);
  }
}

std::optional<std::string> absolute_path(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  std::optional<std::string> result = current_directory();
  if (!result) return std::nullopt;
  for (size_t at = 0; at <= path.size();) {
    size_t end = path.find('/', at);
    if (end == std::string::npos) end = path.size();
    const std::string_view part = std::string_view(path).substr(at, end - at);
    if (!part.empty() && part != ".") {
      if (result->back() != '/') *result += '/';
      *result += part;
    }
    at = end + 1;
  }
  return result;
}

ReadOnlyFile::~ReadOnlyFile() { close(); }

bool ReadOnlyFile::open(const char* path) {
  close();
  fd_ = open_regular(path);
  return fd_ >= 0;
}

void ReadOnlyFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool ReadOnlyFile::is_open() const { return fd_ >= 0; }

bool ReadOnlyFile::seek(int64_t offset) {
  if (fd_ < 0 || offset < 0) return false;
  return ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

int64_t ReadOnlyFile::read_some(void* destination, size_t bytes) {
  if (fd_ < 0) return -1;
  for (;;) {
    const ssize_t got = ::read(fd_, destination, bytes);
    if (got < 0 && errno == EINTR) continue;
    return got;
  }
}

}  // namespace tavlenor::platform
