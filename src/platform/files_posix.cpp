#include "platform/files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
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

void populate_pages(void* data, size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<uintptr_t>(data);
  const uintptr_t first = begin & ~(page - 1);
  const uintptr_t last = (begin + bytes + page - 1) & ~(page - 1);
  // Older systems refuse the advice: the pages then fault in one by one.
  if (bytes > 0) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#else
  (void)data;
  (void)bytes;
#endif
}

namespace {

// The file mappings in use, for the handler of the bus error a read past a shrunken file's end
// raises: a fixed table the handler can read without locks.
constexpr int kMappingSlots = 64;
struct MappingSlot {
  std::atomic<uintptr_t> begin{0};
  std::atomic<uintptr_t> end{0};
};
MappingSlot mapping_slots[kMappingSlots];
struct sigaction previous_bus_action;
uintptr_t bus_handler_page = 4096;  // the page size, read before the handler is installed

// A fault inside a registered mapping: the file has shrunk under it. The pages from the faulting
// one to the mapping's end become zeros and the read is made again; any other fault goes to the
// handler that was there before (by default: the program stops, as it would have).
void on_bus_error(int signal, siginfo_t* info, void* context) {
  const auto address = reinterpret_cast<uintptr_t>(info->si_addr);
  for (MappingSlot& slot : mapping_slots) {
    const uintptr_t begin = slot.begin.load(std::memory_order_acquire);
    const uintptr_t end = slot.end.load(std::memory_order_acquire);
    if (begin == 0 || address < begin || address >= end) continue;
    const uintptr_t from = address & ~(bus_handler_page - 1);
    void* zeros = ::mmap(reinterpret_cast<void*>(from), end - from, PROT_READ,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    if (zeros != MAP_FAILED) return;
  }
  if (previous_bus_action.sa_flags & SA_SIGINFO) {
    previous_bus_action.sa_sigaction(signal, info, context);
    return;
  }
  if (previous_bus_action.sa_handler != SIG_DFL && previous_bus_action.sa_handler != SIG_IGN) {
    previous_bus_action.sa_handler(signal);
    return;
  }
  // The default action, at once: the program stops as it would have without this handler.
  ::sigaction(SIGBUS, &previous_bus_action, nullptr);
  ::raise(signal);
}

void install_bus_handler() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    bus_handler_page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    struct sigaction action {};
    action.sa_sigaction = on_bus_error;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, &previous_bus_action);
  });
}

int register_mapping(uintptr_t begin, uintptr_t end) {
  static std::mutex lock;
  const std::lock_guard<std::mutex> hold(lock);
  for (int i = 0; i < kMappingSlots; ++i) {
    if (mapping_slots[i].begin.load(std::memory_order_relaxed) != 0) continue;
    mapping_slots[i].end.store(end, std::memory_order_release);
    mapping_slots[i].begin.store(begin, std::memory_order_release);
    return i;
  }
  return -1;
}

}  // namespace

FileMapping::~FileMapping() { release(); }

bool FileMapping::map(const char* path, int64_t offset, int64_t bytes, int64_t zeros) {
  release();
  if (offset < 0 || bytes <= 0 || zeros < 0) return false;
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  const int64_t page = ::sysconf(_SC_PAGESIZE);
  const int64_t start = offset / page * page;
  const int64_t end = offset + bytes;
  // Only the file's whole pages are mapped; the bytes of its last, partial page are copied into
  // the zeros after them, so that nothing the file holds past `end` shows.
  const int64_t whole = (end - start) / page * page;
  const int64_t total = (end - start + zeros + page - 1) / page * page;
  bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= end;
  void* region = MAP_FAILED;
  if (ok) {
    region = ::mmap(nullptr, static_cast<size_t>(total), PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ok = region != MAP_FAILED;
  }
  if (ok) {
    auto* base = static_cast<char*>(region);
    for (int64_t at = whole; ok && at < end - start;) {
      const ssize_t got = ::pread(fd, base + at, static_cast<size_t>(end - start - at), start + at);
      if (got < 0 && errno == EINTR) continue;
      ok = got > 0;
      at += got > 0 ? got : 0;
    }
    ok = ok && ::mprotect(region, static_cast<size_t>(total), PROT_READ) == 0;
    install_bus_handler();
    if (ok && whole > 0) {
      ok = ::mmap(region, static_cast<size_t>(whole), PROT_READ, MAP_PRIVATE | MAP_FIXED, fd,
                  static_cast<off_t>(start)) != MAP_FAILED;
    }
    if (ok) {
      slot_ = register_mapping(reinterpret_cast<uintptr_t>(region),
                               reinterpret_cast<uintptr_t>(region) + static_cast<uintptr_t>(whole));
      // Without a place in the table a shrinking file could not be caught: not mapped then.
      ok = slot_ >= 0 || whole == 0;
    }
  }
  ::close(fd);
  if (region != MAP_FAILED) {
    region_ = region;
    region_bytes_ = static_cast<size_t>(total);
  }
  if (!ok) {
    release();
    return false;
  }
  data_ = static_cast<const char*>(region) + (offset - start);
  return true;
}

void FileMapping::release() {
  if (slot_ >= 0) {
    mapping_slots[slot_].begin.store(0, std::memory_order_release);
    mapping_slots[slot_].end.store(0, std::memory_order_release);
    slot_ = -1;
  }
  if (region_ != nullptr) ::munmap(region_, region_bytes_);
  region_ = nullptr;
  region_bytes_ = 0;
  data_ = nullptr;
}

std::optional<std::string> current_directory() {
  std::vector<char> buffer(256);
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size()) != nullptr) return std::string(buffer.data());
    // ERANGE means only that the buffer was too short, so it doubles and tries again; other errors
    // are final.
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
    // In /home/u, "a//./b" becomes /home/u/a/b, and an empty path gives the folder itself.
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
    // A signal arrived before any byte was read, so repeating the call loses nothing.
    if (got < 0 && errno == EINTR) continue;
    return got;
  }
}

}  // namespace tavlenor::platform
