#pragma once
// The user's state folder (what a program keeps between runs that is neither configuration nor a
// document: the recovery file of unsaved work), and the lock that tells a live run's files from
// those a run left behind when it ended without cleaning up.

#include <optional>
#include <string>

namespace tavlenor::platform {

// $XDG_STATE_HOME/tavlenor, or ~/.local/state/tavlenor when XDG_STATE_HOME is unset, empty or not
// an absolute path. Made (with its missing parents) readable by the user only, 0700. Nothing when
// there is no home folder or the folder cannot be made. On Windows %LOCALAPPDATA%\tavlenor.
std::optional<std::string> user_state_folder();

// The folder user_state_folder() makes or names, also when it cannot be made or there is no home
// folder ("~/.local/state/tavlenor" then): for telling the user which folder cannot be used.
std::string intended_state_folder();

// The number of this process, for naming its files.
long process_id();

// An exclusive lock on a file, held until release() or destruction; the system drops it when the
// process ends in any way, a kill included. Never blocks.
class FileLock {
 public:
  FileLock() = default;
  ~FileLock();
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Opens (creating it, 0600) and locks `path`; false when another process holds the lock or the
  // file cannot be opened.
  bool try_lock(const std::string& path);
  bool held() const;
  void release();

 private:
  int fd_ = -1;
};

}  // namespace tavlenor::platform
