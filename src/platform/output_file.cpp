// The parts of the safe writer that are the same on every system; opening and committing are in
// output_file_posix.cpp and output_file_win32.cpp.
#include "platform/output_file.h"

#include <cerrno>

namespace tavlenor::platform {

OutputFile::~OutputFile() { discard(); }

void OutputFile::fail(int error_number) {
  if (error_ == 0) error_ = error_number != 0 ? error_number : EIO;
}

void OutputFile::write(const void* bytes, size_t count) {
  if (file_ == nullptr || error_ != 0 || count == 0) return;
  errno = 0;
  if (std::fwrite(bytes, 1, count, file_) != count) fail(errno);
}

}  // namespace tavlenor::platform
