// The parts of the safe writer that are the same on every system; opening, syncing and moving the
// file into place are in output_file_posix.cpp and output_file_win32.cpp.
#include "platform/output_file.h"

#include <cerrno>
#include <charconv>

namespace tavlenor::platform {

namespace {

// Every temporary name keeps at most this many bytes of the target's name, so that the suffix
// still fits within the system's longest name.
constexpr size_t kKeptNameBytes = 200;

std::optional<long> whole_number(std::string_view digits) {
  if (digits.empty() || digits.size() > 18 ||
      digits.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  long value = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return value;
}

}  // namespace

std::string temporary_name_stem(std::string_view target_name) {
  return "." + std::string(target_name.substr(0, kKeptNameBytes)) + ".tmp";
}

std::optional<long> temporary_file_process(std::string_view name, std::string_view target_name) {
  const std::string stem = temporary_name_stem(target_name);
  if (!name.starts_with(stem)) return std::nullopt;
  name.remove_prefix(stem.size());
  const size_t dash = name.find('-');
  if (dash == std::string_view::npos || !whole_number(name.substr(dash + 1))) return std::nullopt;
  return whole_number(name.substr(0, dash));
}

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
