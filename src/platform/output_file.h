#pragma once
// Writing a file so that a failed save never destroys the previous one.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace tavlenor::platform {

// The bytes go to a temporary file beside the target, which replaces the target only after every
// byte was written, flushed to disk and the file closed. A target that exists but is not a regular
// file (a device such as /dev/null or NUL, a pipe) is written in place: renaming over it would
// replace the device node instead of writing to it. So is a writable file in a directory where no
// new file can be made. On POSIX systems a symbolic link is followed, so the file it points to is
// replaced and the link stays. Error numbers are errno values on every system (ENOENT, EACCES,
// EISDIR, ENOSPC, EFBIG...), so messages that show them read the same everywhere.
class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();  // an unfinished temporary file is removed; the target stays as it was
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // False, with error() set, when the file cannot be created.
  bool open(const char* path);
  // Remembers the first failure; later writes do nothing.
  void write(const void* bytes, size_t count);
  // Flushes, syncs, closes and moves the file into place. False, with error() set, when this or an
  // earlier write failed; the target is then left as it was (an in-place target may be partly
  // written).
  bool commit();

  // The error number of the first failure, 0 while everything succeeded.
  int error() const { return error_; }

 private:
  void fail(int error_number);
  void discard();
  void sync_to_disk();     // the written bytes onto the disk; fail() when that fails
  bool move_into_place();  // the temporary file over the target; false (with fail()) on failure

  std::FILE* file_ = nullptr;
  std::string target_;
  std::string temporary_;  // empty when writing in place
  int error_ = 0;
};

}  // namespace tavlenor::platform
