#include "core/sample_stream.h"

#include <algorithm>
#include <cstring>

namespace tavlenor {
namespace {
constexpr size_t kReadAhead = 256 * 1024;
}

SampleStream::~SampleStream() { close(); }

bool SampleStream::open(const char* path) {
  close();
  const bool opened = file_.open(path);
  buffer_begin_ = buffer_end_ = 0;
  return opened;
}

void SampleStream::close() {
  file_.close();
  buffer_begin_ = buffer_end_ = 0;
}

bool SampleStream::seek(int64_t offset) {
  buffer_begin_ = buffer_end_ = 0;
  return file_.seek(offset);
}

bool SampleStream::fill() {
  if (buffer_.empty()) buffer_.resize(kReadAhead);
  buffer_begin_ = buffer_end_ = 0;
  const int64_t got = file_.read_some(buffer_.data(), buffer_.size());
  if (got <= 0) return false;
  buffer_end_ = static_cast<size_t>(got);
  return true;
}

size_t SampleStream::read(void* destination, size_t bytes) {
  if (!file_.is_open()) return 0;
  auto* out = static_cast<unsigned char*>(destination);
  size_t delivered = 0;
  while (delivered < bytes) {
    if (buffer_begin_ == buffer_end_ && bytes - delivered >= kReadAhead) {
      // A request as large as the read-ahead goes straight to its destination.
      const int64_t got = file_.read_some(out + delivered, bytes - delivered);
      if (got <= 0) break;
      delivered += static_cast<size_t>(got);
      continue;
    }
    if (buffer_begin_ == buffer_end_ && !fill()) break;
    const size_t n = std::min(bytes - delivered, buffer_end_ - buffer_begin_);
    std::memcpy(out + delivered, buffer_.data() + buffer_begin_, n);
    buffer_begin_ += n;
    delivered += n;
  }
  return delivered;
}

}  // namespace tavlenor
