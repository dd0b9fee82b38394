#pragma once
// Runs a piece of a test where file permissions bind: in a child process that gives up root's
// privileges (as the user nobody) when the tests run as root, as in CI, or else as the same user,
// whose permissions bind already. POSIX systems only.

#include <functional>
#include <string>

namespace tavlenor::testing {

// The exit status of `body` run in a child process that cannot override permissions; -1 when
// the child could not be made or did not end normally.
int run_unprivileged(const std::function<int()>& body);

// Lets the unprivileged child reach and write `path` (a file, or a folder it is to list): made
// its own when the tests run as root, so that only the permission bits decide. The folders above
// it are opened for passing through.
void hand_to_unprivileged(const std::string& path);

}  // namespace tavlenor::testing
