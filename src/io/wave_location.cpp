#include "io/wave_location.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace tavlenor {
namespace {

bool opens(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}

std::optional<std::string> current_folder() {
  std::vector<char> buffer(256);
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size()) != nullptr) return std::string(buffer.data());
    if (errno != ERANGE) return std::nullopt;
    buffer.resize(buffer.size() * 2);
  }
}

// The part after the last of `separators`; empty when the path ends in one.
std::string last_name(const std::string& path, const char* separators) {
  const size_t at = path.find_last_of(separators);
  return at == std::string::npos ? path : path.substr(at + 1);
}

}  // namespace

std::optional<std::string> absolute_path(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  std::optional<std::string> result = current_folder();
  if (!result) return std::nullopt;
  size_t at = 0;
  while (at <= path.size()) {
    size_t end = path.find('/', at);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(at, end - at);
    if (!part.empty() && part != ".") {
      if (result->back() != '/') *result += '/';
      *result += part;
    }
    at = end + 1;
  }
  return result;
}

std::string locate_wave(const std::string& stored, const std::string& project_path) {
  if (opens(stored)) return stored;
  const std::optional<std::string> project = absolute_path(project_path);
  if (!project) return stored;
  const std::string folder = project->substr(0, project->find_last_of('/') + 1);
  for (const char* separators : {"/", "/\\"}) {
    const std::string name = last_name(stored, separators);
    if (name.empty()) continue;
    const std::string beside = folder + name;
    if (beside.size() <= kLongestWavePath && opens(beside)) return beside;
  }
  return stored;
}

}  // namespace tavlenor
