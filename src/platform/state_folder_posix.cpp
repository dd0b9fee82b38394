#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "platform/state_folder.h"

namespace tavlenor::platform {
namespace {

// Makes `path` and its missing parents, each 0700; true when it is a folder afterwards.
bool make_private_folders(const std::string& path) {
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::string intended_state_folder() {
  std::string base;
  if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && state[0] == '/') {
    base = state;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    base = std::string(home) + "/.local/state";
  } else {
    return "~/.local/state/tavlenor";
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + "/tavlenor";
}

std::optional<std::string> user_state_folder() {
  const std::string folder = intended_state_folder();
  if (folder.front() != '/' || !make_private_folders(folder)) return std::nullopt;
  // A folder that existed before keeps its owner's choice, except that the recovery of unsaved
  // work is nobody else's business.
  ::chmod(folder.c_str(), 0700);
  return folder;
}

long process_id() { return static_cast<long>(::getpid()); }

FileLock::~FileLock() { release(); }

FileLock::FileLock(FileLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    release();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

bool FileLock::try_lock(const std::string& path) {
  release();
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

bool FileLock::held() const { return fd_ >= 0; }

void FileLock::release() {
  if (fd_ < 0) return;
  ::close(fd_);  // drops the lock
  fd_ = -1;
}

}  // namespace tavlenor::platform
