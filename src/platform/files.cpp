// The parts of the file helpers that are the same on every system.
#include <system_error>

#include "platform/files.h"

namespace tavlenor::platform {

bool same_file(const char* a, const char* b) {
  namespace fs = std::filesystem;
  const fs::path first = native_path(a);
  const fs::path second = native_path(b);
  std::error_code error;
  const bool first_exists = fs::exists(first, error);
  const bool second_exists = fs::exists(second, error);
  if (first_exists && second_exists) return fs::equivalent(first, second, error) && !error;
  if (first_exists || second_exists || first.filename() != second.filename()) return false;
  // Neither is there yet: the same name in one folder.
  const fs::path first_folder = first.has_parent_path() ? first.parent_path() : fs::path(".");
  const fs::path second_folder = second.has_parent_path() ? second.parent_path() : fs::path(".");
  return fs::equivalent(first_folder, second_folder, error) && !error;
}

}  // namespace tavlenor::platform
