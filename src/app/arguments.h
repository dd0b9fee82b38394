#pragma once
// The desktop program's command line, the same on every system:
//   tavlenor [PROJECT.tvl]
//   tavlenor --screenshot OUT [--size WIDTH HEIGHT] [--select START END] [--pointer X Y]
//            [PROJECT.tvl]
//   tavlenor --help | --version

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace tavlenor::app {

// The command line as one text, the way the program reads a project path from it.
std::string join_arguments(const std::vector<std::string>& arguments);

struct ScreenshotRequest {
  std::string output;
  int width = 0;  // the client area's size in window pixels; 0: the smallest
  int height = 0;
  bool select = false;
  float start = 0;
  float end = 0;
  // The mouse pointer at client x, y in window pixels (the readout shows what is there).
  bool pointer = false;
  int x = 0;
  int y = 0;
  std::vector<std::string> rest;
};

enum class Invocation { run, help, version, screenshot, bad };

// What `arguments` (without the program's name) ask for; `screenshot` is filled for a screenshot.
Invocation parse_arguments(const std::vector<std::string>& arguments,
                           ScreenshotRequest& screenshot);

// `picture` names the screenshot's format ("OUT.png", "OUT.bmp").
void print_usage(std::FILE* out, const char* picture);

// Answers --help, --version and a bad command line on the standard streams, before any window:
// the program's exit status, or nothing for `run` and `screenshot`. `picture` as for print_usage.
std::optional<int> answer_without_window(Invocation invocation, const char* picture);

}  // namespace tavlenor::app
