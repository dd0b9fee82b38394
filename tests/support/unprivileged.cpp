#include "support/unprivileged.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace tavlenor::testing {
namespace {

constexpr uid_t kNobody = 65534;

bool as_root() { return ::geteuid() == 0; }

}  // namespace

int run_unprivileged(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (as_root() &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
      ::_exit(125);
    }
    ::_exit(body());
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

void hand_to_unprivileged(const std::string& path) {
  if (!as_root()) return;
  [[maybe_unused]] const int owned = ::chown(path.c_str(), kNobody, kNobody);
  // The folders above it, up to the system's temporary folder, let everyone pass.
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  const std::filesystem::path top = std::filesystem::temp_directory_path();
  while (!folder.empty() && folder != top && folder != folder.root_path()) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0) ::chmod(folder.c_str(), (info.st_mode & 07777) | 0111);
    folder = folder.parent_path();
  }
}

}  // namespace tavlenor::testing
