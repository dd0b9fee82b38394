#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string_view>

#include "platform/output_file.h"

namespace tavlenor::platform {
namespace {

// A temporary file older than this whose process is gone is a leftover. The age is asked for as
// well because a process number says nothing about a process of another machine (or container)
// writing into the same folder.
constexpr time_t kStaleSeconds = 60;

// The file a path finally names: symbolic links resolved while the path exists.
std::string resolved(const char* path) {
  char* real = ::realpath(path, nullptr);
  if (real == nullptr) return path;
  std::string result(real);
  std::free(real);
  return result;
}

std::string folder_part(const std::string& target) {
  const size_t slash = target.rfind('/');
  return slash == std::string::npos ? "" : target.substr(0, slash + 1);
}

std::string_view name_part(const std::string& target) {
  const size_t slash = target.rfind('/');
  return std::string_view(target).substr(slash == std::string::npos ? 0 : slash + 1);
}

// Creates a new, empty file beside `target`, named after it; its descriptor, or -1 with errno.
int create_beside(const std::string& target, std::string& name) {
  const std::string stem = folder_part(target) + temporary_name_stem(name_part(target));
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = stem + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    // 0666: the process's umask applies as for any newly created file.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Opens a device or a pipe for writing without waiting for a reader; the descriptor then blocks
// as usual.
int open_in_place(const std::string& target) {
  const int fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fd;
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags != -1) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

// Errors of a file made in a folder that say the folder takes no new file.
bool folder_refuses(int error_number) {
  return error_number == EACCES || error_number == EPERM || error_number == EROFS;
}

// Makes the rename itself durable; a file system that cannot do it loses nothing more than before.
void sync_directory_of(const std::string& target) {
  const std::string folder = folder_part(target);
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

bool process_is_gone(long id) {
  return id > 0 && ::kill(static_cast<pid_t>(id), 0) != 0 && errno == ESRCH;
}

}  // namespace

void OutputFile::discard() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

std::string OutputFile::folder() const {
  const std::string folder = folder_part(target_);
  return folder.empty() ? "." : folder.size() > 1 ? folder.substr(0, folder.size() - 1) : folder;
}

bool OutputFile::open(const char* path) {
  discard();
  error_ = 0;
  folder_not_writable_ = false;
  target_ = resolved(path);
  struct stat existing {};
  const bool exists = ::stat(target_.c_str(), &existing) == 0;
  int fd = -1;
  if (exists && S_ISDIR(existing.st_mode)) {
    fail(EISDIR);
    return false;
  }
  if (exists && !S_ISREG(existing.st_mode)) {
    fd = open_in_place(target_);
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
      folder_not_writable_ = folder_refuses(errno);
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
  remove_stale_temporaries();
  return true;
}

void OutputFile::remove_stale_temporaries() const {
  const std::string folder = folder_part(target_);
  DIR* listing = ::opendir(folder.empty() ? "." : folder.c_str());
  if (listing == nullptr) return;
  const std::string_view target_name = name_part(target_);
  const time_t now = std::time(nullptr);
  while (const dirent* entry = ::readdir(listing)) {
    const std::optional<long> process = temporary_file_process(entry->d_name, target_name);
    // This process's own temporary files are its writers' business.
    if (!process || *process == static_cast<long>(::getpid())) continue;
    struct stat info {};
    if (::fstatat(::dirfd(listing), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    // Only plain files of this user, written long enough ago, by a process that has ended.
    if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
        now - info.st_mtime < kStaleSeconds || !process_is_gone(*process)) {
      continue;
    }
    ::unlinkat(::dirfd(listing), entry->d_name, 0);
  }
  ::closedir(listing);
}

}  // namespace tavlenor::platform
