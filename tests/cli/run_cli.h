#pragma once
// Runs tavlenor-cli as a program and collects its exit status and both output streams.

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/temp_dir.h"

namespace tavlenor::testing {

struct CliResult {
  int status = -1;
  std::string out;
  std::string err;
};

// The program under test: the one built beside the tests, or the command line in
// TAVLENOR_CLI_COMMAND (tools/test-windows runs the Windows build under wine this way).
inline std::string cli_command() {
  const char* command = std::getenv("TAVLENOR_CLI_COMMAND");
  return command != nullptr && *command != '\0' ? command : TAVLENOR_CLI;
}

// Whether the program under test reads WAVE files only (the Windows build, which has no libsndfile;
// tools/test-windows says so through TAVLENOR_CLI_WAVE_ONLY): other formats are then refused.
inline bool cli_reads_wave_only() {
  const char* wave_only = std::getenv("TAVLENOR_CLI_WAVE_ONLY");
  return wave_only != nullptr && std::string(wave_only) == "1";
}

// Whether the program under test is the Windows build (run under wine through
// TAVLENOR_CLI_COMMAND): named pipes and devices such as /dev/zero are Linux's, not its, and it
// names files as Windows does (Z:\tmp\... under wine).
inline bool cli_is_windows_build() {
  const char* command = std::getenv("TAVLENOR_CLI_COMMAND");
  return command != nullptr && *command != '\0';
}

// `path` in single quotes, for a command line.
inline std::string in_quotes(const std::string& path) { return "'" + path + "'"; }

// Runs tavlenor-cli with `args` (already quoted for the shell), after the shell commands in
// `before` (e.g. a change of folder); stderr goes through a file in `dir`.
inline CliResult run_cli(const std::string& args, const TempDir& dir,
                         const std::string& before = "") {
  const std::string err_path = dir.file("stderr.txt");
  const std::string command = before + cli_command() + " " + args + " 2>" + err_path;
  CliResult r;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return r;
  std::array<char, 4096> chunk;
  size_t n;
  while ((n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0) r.out.append(chunk.data(), n);
  const int status = pclose(pipe);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.err = read_file(err_path);
  return r;
}

}  // namespace tavlenor::testing
