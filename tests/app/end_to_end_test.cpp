// The desktop program in child processes on the offscreen platform, with its own home and state
// folder: killed with SIGKILL in the middle of editing and started again, the work comes back
// byte for byte; SIGTERM and SIGINT end it with status 0, writing unsaved work first; and
// alsa-lib's probing noise stays off stderr.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"
#include "ui/shell_fixture.h"

extern char** environ;

namespace tavlenor::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A generous bound on any one wait, so that a hung program fails the test instead of stalling CI.
constexpr auto kPatience = 60s;

class Child {
 public:
  // Runs `argv` with the environment of this process and `extra`; stdout comes through a pipe,
  // stderr goes to `stderr_path`.
  Child(const std::vector<std::string>& argv, const std::vector<std::string>& extra,
        const std::string& stderr_path) {
    // The extra variables replace those of the same name (getenv finds the first one).
    std::vector<std::string> env(extra);
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry(*e);
      const std::string name = entry.substr(0, entry.find('=') + 1);
      if (std::none_of(extra.begin(), extra.end(),
                       [&](const std::string& x) { return x.starts_with(name); })) {
        env.push_back(entry);
      }
    }
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const int spawned = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    out_ = out[0];
    if (spawned != 0) throw std::runtime_error("cannot start " + argv[0]);
  }
  ~Child() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(out_);
  }

  // Reads stdout until a line starting with `prefix` arrives; that line, or empty when the
  // program ended or took too long.
  std::string wait_for_line(const std::string& prefix) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
      for (size_t end; (end = buffer_.find('\n')) != std::string::npos;) {
        std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        lines_.push_back(line);
        if (line.starts_with(prefix)) return line;
      }
      pollfd p{out_, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char chunk[4096];
      const ssize_t n = ::read(out_, chunk, sizeof chunk);
      if (n <= 0) return {};
      buffer_.append(chunk, static_cast<size_t>(n));
    }
    return {};
  }
  const std::vector<std::string>& lines() const { return lines_; }

  void signal(int number) { ::kill(pid_, number); }
  // The wait status, or -1 when the program did not end in time (it is then killed).
  int wait_for_end() {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return status;
      }
      std::this_thread::sleep_for(10ms);
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string buffer_;
  std::vector<std::string> lines_;
};

class EndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(dir.path() / "home");
    project = write_test_project(dir, {2.0, {{100, 150, "\x82\xa9"}}}, "song.tvl");
    project_bytes = read_file(project);
  }
  std::vector<std::string> environment() const {
    return {"QT_QPA_PLATFORM=offscreen", "HOME=" + dir.file("home"),
            "XDG_STATE_HOME=" + dir.file("state")};
  }
  std::unique_ptr<Child> driver(const std::vector<std::string>& arguments,
                                const std::string& stderr_name) {
    std::vector<std::string> argv = {TAVLENOR_RECOVERY_DRIVER};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return std::make_unique<Child>(argv, environment(), dir.file(stderr_name));
  }
  std::vector<std::string> files_in_state() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path() / "state" / "tavlenor")) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  // What reached stderr, with Qt's note about a missing runtime folder left out.
  std::string stderr_of(const std::string& name) const {
    std::string kept;
    const std::string all = read_file(dir.file(name));
    for (size_t at = 0; at < all.size();) {
      size_t end = all.find('\n', at);
      if (end == std::string::npos) end = all.size();
      const std::string line = all.substr(at, end - at);
      if (!line.starts_with("QStandardPaths:")) kept += line + "\n";
      at = end + 1;
    }
    return kept;
  }

  TempDir dir;
  std::string project;
  std::string project_bytes;
};

TEST_F(EndToEndTest, AKillDuringEditingLosesNothingThatWasAutosaved) {
  const std::string expected = dir.file("expected.tvl");
  std::string recovery;
  {
    auto first = driver({"edit", project, expected, "--autosave"}, "first.err");
    const std::string line = first->wait_for_line("autosaved ");
    ASSERT_FALSE(line.empty()) << "no autosave";
    recovery = line.substr(std::string("autosaved ").size());
    first->signal(SIGKILL);
    const int status = first->wait_for_end();
    ASSERT_TRUE(WIFSIGNALED(status));
  }
  ASSERT_NE(read_file(expected), project_bytes);
  EXPECT_EQ(read_file(recovery), read_file(expected));
  EXPECT_EQ(read_file(project), project_bytes) << "the project itself is untouched";
  EXPECT_EQ(stderr_of("first.err").find("ALSA lib"), std::string::npos) << stderr_of("first.err");

  auto second = driver({"restore"}, "second.err");
  ASSERT_FALSE(second->wait_for_line("saved").empty()) << stderr_of("second.err");
  EXPECT_EQ(second->wait_for_end(), 0);
  const std::vector<std::string>& lines = second->lines();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_TRUE(lines[0].starts_with("message 3 Tavlenor 上次运行没有正常结束")) << lines[0];
  EXPECT_NE(lines[0].find("工作文件：" + project), std::string::npos) << lines[0];
  EXPECT_EQ(lines[1], "modified yes");
  EXPECT_EQ(lines[2], "project " + project);
  EXPECT_EQ(lines[3], "title Tavlenor [" + project + "] *");
  // 保存 wrote the restored work to the original project, byte for byte the edit.
  EXPECT_EQ(read_file(project), read_file(expected));
  // Saved and ended cleanly: nothing left to offer.
  EXPECT_TRUE(files_in_state().empty()) << files_in_state().front();
}

TEST_F(EndToEndTest, SigtermWithUnsavedChangesWritesThemAndEndsWithStatusZero) {
  const std::string expected = dir.file("expected.tvl");
  auto child = driver({"edit", project, expected}, "run.err");
  ASSERT_FALSE(child->wait_for_line("edited").empty()) << stderr_of("run.err");
  child->signal(SIGTERM);
  const int status = child->wait_for_end();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::vector<std::string> left = files_in_state();
  ASSERT_EQ(left.size(), 2u);
  EXPECT_TRUE(left[0].ends_with(".tvl")) << left[0];
  EXPECT_TRUE(left[1].ends_with(".txt")) << left[1];
  EXPECT_EQ(read_file((dir.path() / "state" / "tavlenor" / left[0]).string()), read_file(expected));
}

// The program itself, as a user starts it: SDL's sound start-up must not take the signals over.
TEST_F(EndToEndTest, TheProgramEndsOnSigintAndSigtermWithStatusZero) {
  for (int number : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(number);
    Child program({TAVLENOR_PROGRAM, project}, environment(), dir.file("program.err"));
    // The lock file exists once the sound system is up, and the handlers went in before.
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline &&
           (!fs::exists(dir.path() / "state" / "tavlenor") || files_in_state().empty())) {
      std::this_thread::sleep_for(10ms);
    }
    ASSERT_EQ(files_in_state().size(), 1u);
    program.signal(number);
    const int status = program.wait_for_end();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(files_in_state().empty()) << "unmodified: nothing kept";
    const std::string err = stderr_of("program.err");
    EXPECT_EQ(err.find("ALSA lib"), std::string::npos) << err;
  }
}

// Pipes where the project and the settings files should be: nothing is waited on, the settings
// are ignored with one line each, the project is refused, and SIGTERM still ends the program
// (also while the refusal is shown).
TEST_F(EndToEndTest, PipesForTheProjectAndTheSettingsAreNotWaitedOn) {
  const fs::path settings = dir.path() / "home" / ".config" / "tavlenor";
  fs::create_directories(settings);
  for (const fs::path& pipe :
       {dir.path() / "pipe.tvl", settings / "recent-files", settings / "dialog-folders"}) {
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0) << pipe;
  }
  Child program({TAVLENOR_PROGRAM, dir.file("pipe.tvl")}, environment(), dir.file("program.err"));
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (std::chrono::steady_clock::now() < deadline &&
         stderr_of("program.err").find("dialog-folders") == std::string::npos) {
    std::this_thread::sleep_for(10ms);
  }
  program.signal(SIGTERM);
  const int status = program.wait_for_end();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string err = stderr_of("program.err");
  for (const char* name : {"recent-files", "dialog-folders"}) {
    const std::string line = "tavlenor: the settings file " + (settings / name).string() +
                             " is not a regular file; it is ignored\n";
    const size_t at = err.find(line);
    EXPECT_NE(at, std::string::npos) << err;
    EXPECT_EQ(err.find(line, at + 1), std::string::npos) << "said once: " << err;
  }
}

}  // namespace
}  // namespace tavlenor::testing
