#pragma once
// The WAVE file opened a second time, read-only, for streaming sample bytes. Reads go through a
// read-ahead buffer so that loading a long file in small blocks costs one system call per buffer,
// not one per block; the bytes delivered are exactly those of the file.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/files.h"

namespace tavlenor {

class SampleStream {
 public:
  SampleStream() = default;
  ~SampleStream();
  SampleStream(const SampleStream&) = delete;
  SampleStream& operator=(const SampleStream&) = delete;

  // Opens an existing file for reading; false when it cannot be opened.
  bool open(const char* path);
  void close();
  bool is_open() const { return file_.is_open(); }

  // Positions the next read at `offset` bytes from the start of the file.
  bool seek(int64_t offset);
  // Reads up to `bytes` bytes; fewer only at the end of the file or on a read error.
  size_t read(void* destination, size_t bytes);

 private:
  bool fill();

  platform::ReadOnlyFile file_;
  std::vector<unsigned char> buffer_;
  size_t buffer_begin_ = 0;  // next unread byte in buffer_
  size_t buffer_end_ = 0;    // end of the valid bytes in buffer_
};

}  // namespace tavlenor
