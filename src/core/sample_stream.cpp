#include "core/sample_stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tavlenor {
namespace {
constexpr size_t kReadAhead = 256 * 1024;
}

SampleStream::~SampleStream() { close(); }

bool SampleStream::open(const char* path) {
  close();
  fd_ = ::open(path, O_RDONLY | O_CLOEXEC);
  buffer_begin_ = buffer_end_ = 0;
  return fd_ >= 0;
}

void SampleStream::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  buffer_begin_ = buffer_end_ = 0;
}

bool SampleStream::seek(int64_t offset) {
  buffer_begin_ = buffer_end_ = 0;
  if (fd_ < 0 || offset < 0) return false;
  return ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

bool SampleStream::fill() {
  if (buffer_.empty()) buffer_.resize(kReadAhead);
  buffer_begin_ = buffer_end_ = 0;
  for (;;) {
    const ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    buffer_end_ = static_cast<size_t>(got);
    return true;
  }
}

size_t SampleStream::read(void* destination, size_t bytes) {
  if (fd_ < 0) return 0;
  auto* out = static_cast<unsigned char*>(destination);
  size_t delivered = 0;
  while (delivered < bytes) {
    if (buffer_begin_ == buffer_end_ && !fill()) break;
    const size_t n = std::min(bytes - delivered, buffer_end_ - buffer_begin_);
    std::memcpy(out + delivered, buffer_.data() + buffer_begin_, n);
    buffer_begin_ += n;
    delivered += n;
  }
  return delivered;
}

}  // namespace tavlenor
