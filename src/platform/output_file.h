#pragma once
// Writing a file so that a failed save never destroys the previous one.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace tavlenor::platform {

// The bytes go to a temporary file beside the target, which replaces the target only after every
// byte was written, flushed to disk and the file closed. A regular file is never rewritten in
// place: where no temporary file can be made beside it (a folder the user may not write to, a
// read-only file system) the save is refused and folder_not_writable() says why, the old file
// untouched. A target that exists but is not a regular file (a device such as /dev/null or NUL, a
// pipe) is written in place: renaming over it would replace the device node instead of writing to
// it; a pipe nobody reads is refused (ENXIO) instead of waited on. On POSIX systems a symbolic link
// is followed, so the file it points to is replaced and the link stays. A successful save also
// removes the temporary files that earlier saves to the same target left behind when their process
// was killed. Error numbers are errno values on every system (ENOENT, EACCES, EISDIR, ENOSPC,
// EFBIG...), so messages that show them read the same everywhere.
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
  // earlier write failed; the target is then left as it was (a device written in place may have
  // taken part of the bytes).
  bool commit();

  // The error number of the first failure, 0 while everything succeeded.
  int error() const { return error_; }
  // Whether open() failed because the target's folder cannot take a new file.
  bool folder_not_writable() const { return folder_not_writable_; }
  // The folder the target is in (as resolved by open(); "." for a bare name).
  std::string folder() const;

 private:
  void fail(int error_number);
  void discard();
  void sync_to_disk();     // the written bytes onto the disk; fail() when that fails
  bool move_into_place();  // the temporary file over the target; false (with fail()) on failure
  void remove_stale_temporaries() const;

  std::FILE* file_ = nullptr;
  std::string target_;
  std::string temporary_;  // empty when writing in place
  int error_ = 0;
  bool folder_not_writable_ = false;
};

// The start of the name of every temporary file for a target named `target_name` (without its
// folder): "." + the name's first 200 bytes + ".tmp".
std::string temporary_name_stem(std::string_view target_name);

// Whether `name` (a file name without its folder) is a temporary file of the safe writer for a
// target named `target_name`: its stem, a process number, "-" and a count. The process number,
// when it is one.
std::optional<long> temporary_file_process(std::string_view name, std::string_view target_name);

}  // namespace tavlenor::platform
