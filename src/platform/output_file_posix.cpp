#include "platform/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace tavlenor::platform {
namespace {

// The file a path finally names: symbolic links resolved while the path exists.
std::string resolved(const char* path) {
  char* real = ::realpath(path, nullptr);
  if (real == nullptr) return path;
  std::string result(real);
  std::free(real);
  return result;
}

// Creates a new, empty file beside `target`, named after it; its descriptor, or -1 with errno.
int create_beside(const std::string& target, std::string& name) {
  const size_t slash = target.rfind('/');
  const std::string directory = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  std::string_view base =
      std::string_view(target).substr(slash == std::string::npos ? 0 : slash + 1);
  if (base.size() > 200) base = base.substr(0, 200);  // room for the suffix within NAME_MAX
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = directory + "." + std::string(base) + ".tmp" + std::to_string(::getpid()) + "-" +
           std::to_string(++counter);
    // 0666: the process's umask applies as for any newly created file.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Makes the rename itself durable; a file system that cannot do it loses nothing more than before.
void sync_directory_of(const std::string& target) {
  const size_t slash = target.rfind('/');
  const std::string directory = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

void OutputFile::discard() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

bool OutputFile::open(const char* path) {
  discard();
  error_ = 0;
  target_ = resolved(path);
  struct stat existing {};
  const bool exists = ::stat(target_.c_str(), &existing) == 0;
  int fd = -1;
  if (exists && S_ISDIR(existing.st_mode)) {
    fail(EISDIR);
    return false;
  }
  if (exists && !S_ISREG(existing.st_mode)) {
    fd = ::open(target_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  } else {
    // A file the user may not write must not be replaced behind the user's back.
    if (exists && ::access(target_.c_str(), W_OK) != 0) {
      fail(errno);
      return false;
    }
    fd = create_beside(target_, temporary_);
    if (fd >= 0 && exists) ::fchmod(fd, existing.st_mode & 07777);
    if (fd < 0) {
      temporary_.clear();
      // A writable file in a directory the user may not write to: the file can still be saved,
      // only not through a temporary file beside it.
      if (exists && errno == EACCES) {
        fd = ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
      }
    }
  }
  if (fd < 0) {
    fail(errno);
    return false;
  }
  file_ = ::fdopen(fd, "wb");
  if (file_ == nullptr) {
    fail(errno);
    ::close(fd);
    discard();
    return false;
  }
  return true;
}

void OutputFile::sync_to_disk() {
  // Devices and pipes cannot be synced; that is no failure of the write.
  if (::fsync(::fileno(file_)) != 0 && errno != EINVAL && errno != EROFS) fail(errno);
}

bool OutputFile::move_into_place() {
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    fail(errno);
    return false;
  }
  sync_directory_of(target_);
  return true;
}

}  // namespace tavlenor::platform
