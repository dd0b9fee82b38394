#include "platform/files.h"

#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>

#include "platform/utf16.h"

namespace tavlenor::platform {

std::FILE* open_file(const char* path, const char* mode) {
  const std::wstring wide_mode(mode, mode + std::char_traits<char>::length(mode));
  return ::_wfopen(path_to_utf16(path).c_str(), wide_mode.c_str());
}

PathKind path_kind(const char* path) {
  const DWORD attributes = GetFileAttributesW(path_to_utf16(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::missing;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return PathKind::folder;
  return (attributes & FILE_ATTRIBUTE_DEVICE) != 0 ? PathKind::other : PathKind::regular;
}

std::FILE* open_regular_file(const char* path) {
  std::FILE* file = open_file(path, "rb");
  if (file == nullptr) return nullptr;
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(file)));
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    std::fclose(file);
    errno = EINVAL;
    return nullptr;
  }
  return file;
}

std::filesystem::path native_path(const char* path) {
  return std::filesystem::path(path_to_utf16(path));
}

bool seek_file(std::FILE* file, int64_t offset) {
  return offset >= 0 && ::_fseeki64(file, offset, SEEK_SET) == 0;
}

int64_t regular_file_size(std::FILE* file) {
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(file)));
  if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK) return -1;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(handle, &size)) return -1;
  return size.QuadPart;
}

void populate_pages(void*, size_t) {
  // The pages are faulted in as they are written.
}

FileMapping::~FileMapping() { release(); }

// Not mapped here: the loader reads the file instead.
bool FileMapping::map(const char*, int64_t, int64_t, int64_t) { return false; }

void FileMapping::release() {}

std::optional<std::string> current_directory() {
  const DWORD needed = GetCurrentDirectoryW(0, nullptr);
  if (needed == 0) return std::nullopt;
  std::wstring buffer(needed, L'\0');
  const DWORD length = GetCurrentDirectoryW(needed, buffer.data());
  if (length == 0 || length >= needed) return std::nullopt;
  buffer.resize(length);
  return utf16_to_utf8(buffer);
}

std::optional<std::string> absolute_path(const std::string& path) {
  const std::optional<std::wstring> wide = utf8_to_utf16(path);
  if (!wide || wide->empty()) return current_directory();
  const DWORD needed = GetFullPathNameW(wide->c_str(), 0, nullptr, nullptr);
  if (needed == 0) return std::nullopt;
  std::wstring buffer(needed, L'\0');
  const DWORD length = GetFullPathNameW(wide->c_str(), needed, buffer.data(), nullptr);
  if (length == 0 || length >= needed) return std::nullopt;
  buffer.resize(length);
  return utf16_to_utf8(buffer);
}

ReadOnlyFile::~ReadOnlyFile() { close(); }

bool ReadOnlyFile::open(const char* path) {
  close();
  // Others may go on writing, renaming or deleting the file, as on POSIX systems.
  const HANDLE handle =
      CreateFileW(path_to_utf16(path).c_str(), GENERIC_READ,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  handle_ = handle;
  return true;
}

void ReadOnlyFile::close() {
  if (handle_ != nullptr) CloseHandle(handle_);
  handle_ = nullptr;
}

bool ReadOnlyFile::is_open() const { return handle_ != nullptr; }

bool ReadOnlyFile::seek(int64_t offset) {
  if (handle_ == nullptr || offset < 0) return false;
  LARGE_INTEGER to;
  to.QuadPart = offset;
  return SetFilePointerEx(handle_, to, nullptr, FILE_BEGIN) != 0;
}

int64_t ReadOnlyFile::read_some(void* destination, size_t bytes) {
  if (handle_ == nullptr) return -1;
  const auto wanted = static_cast<DWORD>(std::min<size_t>(bytes, 1u << 30));
  DWORD got = 0;
  if (!ReadFile(handle_, destination, wanted, &got, nullptr)) return -1;
  return got;
}

}  // namespace tavlenor::platform
