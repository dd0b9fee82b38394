// The parts of the safe writer that are the same on every system; opening, syncing and moving the
// file into place are in output_file_posix.cpp and output_file_win32.cpp.
#include "platform/output_file.h"

#include <cerrno>

namespace tavlenor::platform {

OutputFile::~OutputFile() { discard(); }

void OutputFile::fail(int error_number) {
  if (error_ == 0) error_ = error_number != 0 ? error_number : EIO;
}

bool OutputFile::commit() {
  if (file_ == nullptr) {
    fail(EBADF);
    return false;
  }
  errno = 0;
  if (error_ == 0 && std::fflush(file_) != 0) fail(errno);
  if (error_ == 0) sync_to_disk();
  errno = 0;
  const int closed = std::fclose(file_);
  file_ = nullptr;
  if (closed != 0) fail(errno);
  if (error_ == 0 && !temporary_.empty() && move_into_place()) temporary_.clear();
  const bool ok = error_ == 0;
  discard();
  return ok;
}

void OutputFile::write(const void* bytes, size_t count) {
  if (file_ == nullptr || error_ != 0 || count == 0) return;
  errno = 0;
  if (std::fwrite(bytes, 1, count, file_) != count) fail(errno);
}

}  // namespace tavlenor::platform
