#include "app/arguments.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>

#include "core/text.h"

namespace tavlenor::app {
namespace {

bool parse_seconds(const std::string& text, float& value) {
  const std::optional<double> number = tavlenor::parse_number(text.c_str());
  if (!number || std::fabs(*number) > std::numeric_limits<float>::max()) return false;
  value = static_cast<float>(*number);
  return true;
}

}  // namespace

std::string join_arguments(const std::vector<std::string>& arguments) {
  std::string text;
  for (const std::string& argument : arguments) {
    if (!text.empty()) text += ' ';
    text += argument;
  }
  return text;
}

Invocation parse_arguments(const std::vector<std::string>& arguments, ScreenshotRequest& request) {
  if (arguments.size() == 1 && arguments.front() == "--help") return Invocation::help;
  if (arguments.size() == 1 && arguments.front() == "--version") return Invocation::version;
  if (arguments.empty() || arguments.front() != "--screenshot") return Invocation::run;
  if (arguments.size() < 2) return Invocation::bad;
  request.output = arguments[1];
  size_t next = 2;
  if (arguments.size() > next && arguments[next] == "--size") {
    float width = 0;
    float height = 0;
    if (arguments.size() < next + 3 || !parse_seconds(arguments[next + 1], width) ||
        !parse_seconds(arguments[next + 2], height) || width < 1 || height < 1 || width > 10000 ||
        height > 10000) {
      return Invocation::bad;
    }
    request.width = static_cast<int>(width);
    request.height = static_cast<int>(height);
    next += 3;
  }
  if (arguments.size() > next && arguments[next] == "--select") {
    if (arguments.size() < next + 3 || !parse_seconds(arguments[next + 1], request.start) ||
        !parse_seconds(arguments[next + 2], request.end)) {
      return Invocation::bad;
    }
    request.select = true;
    next += 3;
  }
  if (arguments.size() > next && arguments[next] == "--pointer") {
    float x = 0;
    float y = 0;
    if (arguments.size() < next + 3 || !parse_seconds(arguments[next + 1], x) ||
        !parse_seconds(arguments[next + 2], y) || x < 0 || y < 0 || x > 10000 || y > 10000) {
      return Invocation::bad;
    }
    request.pointer = true;
    request.x = static_cast<int>(x);
    request.y = static_cast<int>(y);
    next += 3;
  }
  request.rest.assign(arguments.begin() + static_cast<std::ptrdiff_t>(next), arguments.end());
  return Invocation::screenshot;
}

void print_usage(std::FILE* out, const char* picture) {
  std::fprintf(out,
               "usage: tavlenor [PROJECT.tvl]\n"
               "       tavlenor --screenshot %s [--size WIDTH HEIGHT] [--select START END] "
               "[--pointer X Y] [PROJECT.tvl]\n"
               "       tavlenor --help | --version\n",
               picture);
}

std::optional<int> answer_without_window(Invocation invocation, const char* picture) {
  switch (invocation) {
    case Invocation::help:
      print_usage(stdout, picture);
      return 0;
    case Invocation::version:
      std::printf("tavlenor %s\n", TAVLENOR_VERSION);
      return 0;
    case Invocation::bad:
      print_usage(stderr, picture);
      return 2;
    case Invocation::screenshot:
    case Invocation::run:
      break;
  }
  return std::nullopt;
}

}  // namespace tavlenor::app
