#include "io/wave_location.h"

#include <cstdio>

#include "platform/files.h"

namespace tavlenor {
namespace {

bool opens(const std::string& path) {
  std::FILE* file = platform::open_regular_file(path.c_str());
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}

// The part after the last of `separators`; empty when the path ends in one.
std::string last_name(const std::string& path, const char* separators) {
  const size_t at = path.find_last_of(separators);
  return at == std::string::npos ? path : path.substr(at + 1);
}

}  // namespace

std::optional<std::string> absolute_path(const std::string& path) {
  // A path from the root is kept as given, on Windows too (where it stays on the current drive),
  // so a project names its recording the same way on every system.
  if (path.find_first_of(platform::kPathSeparators) == 0) return path;
  return platform::absolute_path(path);
}

std::string locate_wave(const std::string& stored, const std::string& project_path) {
  if (opens(stored)) return stored;
  const std::optional<std::string> project = absolute_path(project_path);
  if (!project) return stored;
  const std::string folder =
      project->substr(0, project->find_last_of(platform::kPathSeparators) + 1);
  for (const char* separators : {"/", "/\\"}) {
    const std::string name = last_name(stored, separators);
    if (name.empty()) continue;
    const std::string beside = folder + name;
    if (beside.size() <= kLongestWavePath && opens(beside)) return beside;
  }
  return stored;
}

}  // namespace tavlenor
