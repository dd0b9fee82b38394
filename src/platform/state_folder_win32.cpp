// The state folder on Windows: %LOCALAPPDATA%\tavlenor (the user's folder for what a program
// keeps on this machine only), and a lock held with LockFileEx on a file opened through the C
// library's descriptors, so that FileLock keeps one representation on every system.

#include <io.h>
#include <shlobj.h>
#include <windows.h>

#include <fcntl.h>

#include <utility>

#include "platform/state_folder.h"
#include "platform/utf16.h"

namespace tavlenor::platform {
namespace {

std::wstring local_app_data() {
  PWSTR path = nullptr;
  std::wstring folder;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &path))) {
    folder = path;
  }
  CoTaskMemFree(path);
  return folder;
}

}  // namespace

std::string intended_state_folder() {
  const std::wstring base = local_app_data();
  if (base.empty()) return "%LOCALAPPDATA%\\tavlenor";
  return utf16_to_utf8(base + L"\\tavlenor").value_or("%LOCALAPPDATA%\\tavlenor");
}

std::optional<std::string> user_state_folder() {
  const std::wstring base = local_app_data();
  if (base.empty()) return std::nullopt;
  const std::wstring folder = base + L"\\tavlenor";
  // Below the user's own profile, which only the user (and the system) may read.
  if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
    return std::nullopt;
  }
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return std::nullopt;
  }
  return utf16_to_utf8(folder);
}

long process_id() { return static_cast<long>(GetCurrentProcessId()); }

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
  const std::wstring name = path_to_utf16(path.c_str());
  if (name.empty()) return false;
  // Others may open the file (to see that it is locked), and the folder's cleaning may delete it
  // once the lock is gone.
  const HANDLE file = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  OVERLAPPED whole{};
  if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD,
                  &whole)) {
    CloseHandle(file);
    return false;
  }
  // Closing the descriptor closes the handle, which drops the lock.
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDWR);
  if (fd < 0) {
    CloseHandle(file);
    return false;
  }
  fd_ = fd;
  return true;
}

bool FileLock::held() const { return fd_ >= 0; }

void FileLock::release() {
  if (fd_ < 0) return;
  _close(fd_);
  fd_ = -1;
}

}  // namespace tavlenor::platform
