// The safe writer on Windows: the temporary file replaces the target with MoveFileExW, which
// writes the move through to disk before it returns.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <string_view>

#include "platform/output_file.h"
#include "platform/utf16.h"

namespace tavlenor::platform {
namespace {

// The errno value of a system error, for the messages that show error numbers.
int errno_of(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_PATHNAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_FILE_TOO_LARGE:
      return EFBIG;
    default:
      return EIO;
  }
}

// Attributes a replaced file keeps; read-only never arrives here (such a target is refused).
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

HANDLE open_for_writing(const std::string& path, DWORD disposition, DWORD attributes) {
  return CreateFileW(path_to_utf16(path.c_str()).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                     disposition, attributes, nullptr);
}

std::string folder_part(const std::string& target) {
  const size_t slash = target.find_last_of("/\\");
  return slash == std::string::npos ? "" : target.substr(0, slash + 1);
}

std::string_view name_part(const std::string& target) {
  const size_t slash = target.find_last_of("/\\");
  return std::string_view(target).substr(slash == std::string::npos ? 0 : slash + 1);
}

// Creates a new, empty file beside `target`, named after it; its handle, or INVALID_HANDLE_VALUE
// with `error` set.
HANDLE create_beside(const std::string& target, DWORD attributes, std::string& name, DWORD& error) {
  const std::string stem = folder_part(target) + temporary_name_stem(name_part(target));
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = stem + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter);
    const HANDLE handle = open_for_writing(name, CREATE_NEW, attributes);
    if (handle != INVALID_HANDLE_VALUE) return handle;
    error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return INVALID_HANDLE_VALUE;
  }
  error = ERROR_FILE_EXISTS;
  return INVALID_HANDLE_VALUE;
}

// Whether no process has the number `id` (any more).
bool process_is_gone(long id) {
  const HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, static_cast<DWORD>(id));
  if (process == nullptr) return GetLastError() == ERROR_INVALID_PARAMETER;
  DWORD code = 0;
  const bool ended = GetExitCodeProcess(process, &code) && code != STILL_ACTIVE;
  CloseHandle(process);
  return ended;
}

// A temporary file older than this whose process is gone is a leftover (the age, because a
// process number says nothing about another machine writing into a shared folder).
constexpr ULONGLONG kStaleTicks = 60ULL * 10'000'000ULL;  // 100 ns units

// The C stream over a handle it takes over; nullptr (the handle closed) on failure.
std::FILE* stream_of(HANDLE handle) {
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    return nullptr;
  }
  std::FILE* file = ::_fdopen(fd, "wb");
  if (file == nullptr) ::_close(fd);
  return file;
}

HANDLE handle_of(std::FILE* file) {
  return reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(file)));
}

}  // namespace

void OutputFile::discard() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  if (!temporary_.empty()) DeleteFileW(path_to_utf16(temporary_.c_str()).c_str());
  temporary_.clear();
}

bool OutputFile::open(const char* path) {
  discard();
  error_ = 0;
  folder_not_writable_ = false;
  target_ = path;
  // Opening the target for writing, without changing it, tells whether it exists, whether the
  // user may write it, and whether it is a file on disk or a device such as NUL.
  HANDLE handle = open_for_writing(target_, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
  const DWORD probe_error = handle == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
  const DWORD attributes = GetFileAttributesW(path_to_utf16(path).c_str());
  const bool exists = handle != INVALID_HANDLE_VALUE || attributes != INVALID_FILE_ATTRIBUTES;
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    fail(EISDIR);
    return false;
  }
  // A file the user may not write must not be replaced behind the user's back (the attribute is
  // checked as well: a file system may let an administrator open such a file for writing).
  const bool read_only =
      attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  if ((handle == INVALID_HANDLE_VALUE && exists) || read_only) {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    fail(read_only ? EACCES : errno_of(probe_error));
    return false;
  }
  if (handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_DISK) {
    CloseHandle(handle);
    handle = INVALID_HANDLE_VALUE;
  }
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD kept = exists ? attributes & kKeptAttributes : 0;
    DWORD error = ERROR_SUCCESS;
    handle = create_beside(target_, kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL, temporary_, error);
    if (handle == INVALID_HANDLE_VALUE) {
      temporary_.clear();
      folder_not_writable_ = error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT;
      fail(errno_of(error));
      return false;
    }
  }
  file_ = stream_of(handle);
  if (file_ == nullptr) {
    fail(errno);
    discard();
    return false;
  }
  return true;
}

void OutputFile::sync_to_disk() {
  // Devices and pipes have nothing to flush to disk; that is no failure of the write.
  const HANDLE handle = handle_of(file_);
  if (GetFileType(handle) == FILE_TYPE_DISK && !FlushFileBuffers(handle)) {
    fail(errno_of(GetLastError()));
  }
}

bool OutputFile::move_into_place() {
  if (!MoveFileExW(path_to_utf16(temporary_.c_str()).c_str(),
                   path_to_utf16(target_.c_str()).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    fail(errno_of(GetLastError()));
    return false;
  }
  remove_stale_temporaries();
  return true;
}

std::string OutputFile::folder() const {
  const std::string folder = folder_part(target_);
  return folder.empty() ? "." : folder.substr(0, folder.size() - 1);
}

void OutputFile::remove_stale_temporaries() const {
  const std::string folder = folder_part(target_);
  WIN32_FIND_DATAW found;
  const HANDLE listing = FindFirstFileW(
      path_to_utf16((folder + temporary_name_stem(name_part(target_)) + "*").c_str()).c_str(),
      &found);
  if (listing == INVALID_HANDLE_VALUE) return;
  FILETIME now_time;
  GetSystemTimeAsFileTime(&now_time);
  const auto ticks = [](const FILETIME& t) {
    return (ULONGLONG{t.dwHighDateTime} << 32) | t.dwLowDateTime;
  };
  do {
    const std::optional<std::string> name = utf16_to_utf8(found.cFileName);
    if (!name) continue;
    const std::optional<long> process = temporary_file_process(*name, name_part(target_));
    if (!process || *process == static_cast<long>(GetCurrentProcessId())) continue;
    if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0 ||
        ticks(now_time) < ticks(found.ftLastWriteTime) + kStaleTicks ||
        !process_is_gone(*process)) {
      continue;
    }
    DeleteFileW(path_to_utf16((folder + *name).c_str()).c_str());
  } while (FindNextFileW(listing, &found));
  FindClose(listing);
}

}  // namespace tavlenor::platform
