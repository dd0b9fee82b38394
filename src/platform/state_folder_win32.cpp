// The Windows build is the command-line program only, which keeps no state between runs.

#include <windows.h>

#include <utility>

#include "platform/state_folder.h"

namespace tavlenor::platform {

std::optional<std::string> user_state_folder() { return std::nullopt; }

std::string intended_state_folder() { return {}; }

long process_id() { return static_cast<long>(GetCurrentProcessId()); }

FileLock::~FileLock() = default;
FileLock::FileLock(FileLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
FileLock& FileLock::operator=(FileLock&& other) noexcept {
  fd_ = std::exchange(other.fd_, -1);
  return *this;
}
bool FileLock::try_lock(const std::string&) { return false; }
bool FileLock::held() const { return false; }
void FileLock::release() {}

}  // namespace tavlenor::platform
