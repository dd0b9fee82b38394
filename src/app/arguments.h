#pragma once
// The desktop program's command line, the same on every system:
//   tavlenor [PROJECT.tvl]
//   tavlenor --screenshot OUT [--select START END] [--pointer X Y] [PROJECT.tvl]
//   tavlenor --help | --version

#include <cstdio>
#include <string>
#include <vector>

namespace tavlenor::app {

// The command line as one text, the way the program reads a project path from it.
std::string join_arguments(const std::vector<std::string>& arguments);

struct ScreenshotRequest {
  std::string output;
  bool select = false;
  float start = 0;
  float end = 0;
  bool pointer = false;  // the mouse pointer at client x, y (the readout shows what is there)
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

}  // namespace tavlenor::app
