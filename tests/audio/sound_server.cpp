/*
 * Runs a PulseAudio daemon and a parec recorder as child processes, both started through one spawn
 * helper and ended through one stop helper. The server constructor redirects the daemon's folders,
 * starts it and polls its socket until a connection succeeds, the daemon exits or ten seconds
 * pass. A recording needs a server that is already up: parec writes the monitor's audio into a
 * pipe, and a reader thread collects bytes and arrival times under a mutex. Stopping ends parec,
 * joins the reader and only then decodes the bytes into samples.
 */
#include "sound_server.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace tavlenor::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// The process's environment with `extra` ("NAME=value") put in place of variables of the same
// name.
std::vector<std::string> environment_with(const std::vector<std::string>& extra) {
  std::vector<std::string> result;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    // The name keeps its '=', so an extra "HOME=/t" replaces "HOME=/root" but leaves "HOMEDIR=/x"
    // alone.
    const std::string name = entry.substr(0, entry.find('=') + 1);
    bool replaced = false;
    for (const std::string& x : extra) replaced = replaced || x.compare(0, name.size(), name) == 0;
    if (!replaced) result.push_back(entry);
  }
  result.insert(result.end(), extra.begin(), extra.end());
  return result;
}

// The result points into `strings`, which must outlive it and stay unchanged. The closing null is
// how posix_spawnp finds the end of the argument and environment lists.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> result;
  for (std::string& s : strings) result.push_back(s.data());
  result.push_back(nullptr);
  return result;
}

// Starts `args` (the program looked up in PATH) with standard output to `out_fd` and standard
// error to `err_fd`; -1 when it cannot be started.
pid_t spawn(std::vector<std::string> args, std::vector<std::string> env, int out_fd, int err_fd) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
  posix_spawn_file_actions_adddup2(&actions, err_fd, 2);
  pid_t pid = -1;
  const std::vector<char*> argv = pointers(args);
  const std::vector<char*> envp = pointers(env);
  // The error comes back as the return value, not through errno, and `pid` is meaningful only when
  // it is 0.
  const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return error == 0 ? pid : -1;
}

// Waits at most `ms` for the child to end; true when it has ended (and was reaped).
bool ended_within(pid_t pid, int ms) {
  const auto give_up = steady_clock::now() + milliseconds(ms);
  for (;;) {
    int status = 0;
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    // waitpid gives 0 while the child still runs. A negative result, such as for a child already
    // reaped, also counts as ended, since there is nothing left to wait for.
    if (r == pid || r < 0) return true;
    if (steady_clock::now() >= give_up) return false;
    std::this_thread::sleep_for(milliseconds(5));
  }
}

// Asks the child to end, then kills it if it has not ended after two seconds.
void stop_child(pid_t pid) {
  // kill() treats 0 and negative ids as process groups or as every process it may signal, so the
  // -1 of a child that never started must not reach it.
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  if (ended_within(pid, 2000)) return;
  ::kill(pid, SIGKILL);
  ended_within(pid, 2000);
}

// Probes by connecting and hanging up at once. A socket file that does not exist yet just makes
// connect fail, which the caller reads as "not yet".
bool socket_accepts(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The address starts zeroed and the last byte is never written, so the path stays terminated.
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  const bool accepted = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return accepted;
}

// Keeps the last 1500 bytes: a 2000-byte log is returned from offset 500. A file that cannot be
// opened gives an empty string.
std::string end_of_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  const std::string all = text.str();
  return all.size() > 1500 ? all.substr(all.size() - 1500) : all;
}

}  // namespace

SoundServer::SoundServer(const TempDir& dir, uint32_t rate)
    : socket_(dir.file("pulse-native")), runtime_(dir.file("pulse-runtime")) {
  for (const char* folder : {"pulse-runtime", "pulse-home", "pulse-config", "pulse-state"}) {
    std::filesystem::create_directory(dir.path() / folder);
  }
  const std::string log = dir.file("pulseaudio.log");
  const int log_fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const std::string sink =
      "module-null-sink sink_name=tavlenor_test format=s16le channels=1 rate=" +
      std::to_string(rate);
  // With -n no default script is loaded, so the modules are just the two named here, and an idle
  // time of -1 keeps the daemon up while no client is connected.
  pid_ = spawn(
      {"pulseaudio", "--daemonize=no", "--system=false", "--exit-idle-time=-1", "-n",
       "--use-pid-file=false", "--realtime=false", "--high-priority=false", "--log-target=stderr",
       "--load=" + sink, "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket_},
      environment_with({"PULSE_RUNTIME_PATH=" + runtime_, "XDG_RUNTIME_DIR=" + runtime_,
                        "HOME=" + dir.file("pulse-home"),
                        "XDG_CONFIG_HOME=" + dir.file("pulse-config"),
                        "PULSE_STATE_PATH=" + dir.file("pulse-state")}),
      log_fd, log_fd);
  if (log_fd >= 0) ::close(log_fd);
  if (pid_ <= 0) {
    failure_ = "pulseaudio could not be started (is it installed?)";
    return;
  }
  const auto give_up = steady_clock::now() + std::chrono::seconds(10);
  while (!socket_accepts(socket_)) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      // This waitpid has reaped the child, so its id may be reused; forgetting it keeps the
      // destructor from signalling an unrelated process.
      pid_ = -1;
      failure_ = "pulseaudio ended at start:\n" + end_of_file(log);
      return;
    }
    if (steady_clock::now() >= give_up) {
      // Here the daemon is still running, so pid_ is kept for the destructor to stop it.
      failure_ = "pulseaudio did not open its socket within 10 s:\n" + end_of_file(log);
      return;
    }
    std::this_thread::sleep_for(milliseconds(20));
  }
}

SoundServer::~SoundServer() { stop_child(pid_); }

MonitorRecording::MonitorRecording(const SoundServer& server, uint32_t rate, const TempDir& dir,
                                   Now now)
    : now_(now) {
  int pipe_fds[2];
  // Both ends are close-on-exec, so children get the write end only as their standard output. The
  // parent closes its own copy after the spawn; otherwise the reader would never see end of file
  // and stop() would hang in join().
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return;
  const std::string log = dir.file("parec.log");
  const int log_fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  // Small fragments, so that every piece arrives soon after the sink played it.
  pid_ = spawn(
      {"parec", "--server=" + server.address(), "--device=" + server.monitor(), "--format=s16le",
       "--channels=1", "--rate=" + std::to_string(rate), "--raw", "--latency-msec=5"},
      environment_with({"PULSE_RUNTIME_PATH=" + server.runtime_folder()}), pipe_fds[1], log_fd);
  ::close(pipe_fds[1]);
  if (log_fd >= 0) ::close(log_fd);
  if (pid_ <= 0) {
    ::close(pipe_fds[0]);
    return;
  }
  // From here the thread owns the read end and closes it when reading ends.
  reader_ = std::thread([this, fd = pipe_fds[0]] { read_all(fd); });
}

MonitorRecording::~MonitorRecording() { stop(); }

void MonitorRecording::read_all(int fd) {
  uint8_t chunk[4096];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n <= 0) break;
    // The clock is read before taking the lock, so waiting for the mutex does not make the piece
    // look later than it was.
    const int64_t time = now_();
    const std::lock_guard<std::mutex> lock(mutex_);
    bytes_.insert(bytes_.end(), chunk, chunk + n);
    // The count is cumulative: pieces of 4096 and 100 bytes record 2048 and then 2098 samples. An
    // odd byte is counted once its partner arrives.
    arrivals_.push_back({static_cast<int64_t>(bytes_.size() / 2), time});
  }
  ::close(fd);
}

bool MonitorRecording::wait_for_samples(int ms) {
  const auto give_up = steady_clock::now() + milliseconds(ms);
  while (steady_clock::now() < give_up) {
    {
      // The lock is released before the sleep, so the reader can append meanwhile.
      const std::lock_guard<std::mutex> lock(mutex_);
      if (bytes_.size() >= 2) return true;
    }
    std::this_thread::sleep_for(milliseconds(5));
  }
  return false;
}

void MonitorRecording::stop() {
  if (pid_ > 0) stop_child(pid_);  // its end closes the pipe, which ends the reader
  pid_ = -1;
  if (reader_.joinable()) reader_.join();
  // The reader has been joined, so no lock is needed. samples() is empty until this point, and a
  // second stop(), as from the destructor, rebuilds the same values.
  samples_.resize(bytes_.size() / 2);
  for (size_t i = 0; i < samples_.size(); ++i) {
    // Low byte first: 0x34, 0x12 becomes 0x1234, and 0xFF, 0xFF becomes 65535, which the cast
    // turns into -1.
    samples_[i] = static_cast<int16_t>(bytes_[2 * i] | (bytes_[2 * i + 1] << 8));
  }
}

}  // namespace tavlenor::testing
