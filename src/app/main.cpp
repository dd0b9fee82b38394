// tavlenor: the desktop program. Usage:
//   tavlenor [PROJECT.tvl]
//   tavlenor --screenshot OUT.png [--select START END] [--pointer X Y] [PROJECT.tvl]
//   tavlenor --help | --version

#include <QApplication>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app/desktop.h"
#include "app/quit_on_signals.h"
#include "core/text.h"
#include "platform/clock.h"
#include "platform/console_dialogs.h"
#include "platform/progress.h"
#include "platform/silent_sound.h"
#include "platform/state_folder.h"

namespace {

// The command line as one text, the way the program reads a project path from it.
std::string join_arguments(const std::vector<std::string>& arguments) {
  std::string text;
  for (const std::string& argument : arguments) {
    if (!text.empty()) text += ' ';
    text += argument;
  }
  return text;
}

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

bool parse_seconds(const char* text, float& value) {
  const std::optional<double> number = tavlenor::parse_number(text);
  if (!number || std::fabs(*number) > std::numeric_limits<float>::max()) return false;
  value = static_cast<float>(*number);
  return true;
}

void print_usage(std::FILE* out) {
  std::fprintf(out,
               "usage: tavlenor [PROJECT.tvl]\n"
               "       tavlenor --screenshot OUT.png [--select START END] [--pointer X Y] "
               "[PROJECT.tvl]\n"
               "       tavlenor --help | --version\n");
}

int usage() {
  print_usage(stderr);
  return 2;
}

// --help and --version answer without starting Qt, so they work without a display.
bool answer_help_or_version(const std::vector<std::string>& arguments, int& status) {
  if (arguments.size() != 1) return false;
  if (arguments.front() == "--help") {
    print_usage(stdout);
  } else if (arguments.front() == "--version") {
    std::printf("tavlenor %s\n", TAVLENOR_VERSION);
  } else {
    return false;
  }
  status = 0;
  return true;
}

// Starts the program on the offscreen platform, loads the project as the command line would,
// renders and writes the client area to a PNG file.
int take_screenshot(int argc, char** argv, const ScreenshotRequest& request) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qt(argc, argv);
  tavlenor::app::install_desktop_look(qt);
  tavlenor::platform::ConsoleDialogs console;
  tavlenor::platform::SilentProgress no_progress;
  tavlenor::platform::SteadyClock clock;
  tavlenor::platform::SilentSoundSystem silence(clock);
  tavlenor::app::DesktopOptions options;
  options.dialogs = &console;
  options.progress = &no_progress;
  options.sound = &silence;
  // A picture taken for the documentation is nobody's recent file.
  options.config_folder = std::string();
  tavlenor::app::DesktopProgram program(options);
  const std::string command_line = join_arguments(request.rest);
  program.start(command_line);
  tavlenor::ui::Application& shell = program.application();
  if (!command_line.empty() && !shell.document()) return 1;  // the loader has printed why
  if (request.select) shell.select(request.start, request.end);
  program.window().show();
  if (shell.document()) shell.on_tick();  // the first tick renders the views
  if (request.pointer) shell.on_mouse_move(request.x, request.y);
  QApplication::processEvents();
  const QImage image = program.grab_client();
  if (!image.save(QString::fromLocal8Bit(request.output.c_str()), "PNG")) {
    std::fprintf(stderr, "tavlenor: cannot write %s\n", request.output.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  if (int status = 0; answer_help_or_version(arguments, status)) return status;
  if (!arguments.empty() && arguments.front() == "--screenshot") {
    if (arguments.size() < 2) return usage();
    ScreenshotRequest request;
    request.output = arguments[1];
    size_t next = 2;
    if (arguments.size() > next && arguments[next] == "--select") {
      if (arguments.size() < next + 3 ||
          !parse_seconds(arguments[next + 1].c_str(), request.start) ||
          !parse_seconds(arguments[next + 2].c_str(), request.end)) {
        return usage();
      }
      request.select = true;
      next += 3;
    }
    if (arguments.size() > next && arguments[next] == "--pointer") {
      float x = 0;
      float y = 0;
      if (arguments.size() < next + 3 || !parse_seconds(arguments[next + 1].c_str(), x) ||
          !parse_seconds(arguments[next + 2].c_str(), y) || x < 0 || y < 0 || x > 10000 ||
          y > 10000) {
        return usage();
      }
      request.pointer = true;
      request.x = static_cast<int>(x);
      request.y = static_cast<int>(y);
      next += 3;
    }
    request.rest.assign(arguments.begin() + static_cast<std::ptrdiff_t>(next), arguments.end());
    return take_screenshot(argc, argv, request);
  }

  // Following playback repaints strips of a few thousand pixels 33 times a second. Through shared
  // memory, Qt's X11 backing store waits for the server to finish reading the image before each
  // paint, a round trip per step; sending the strips costs less. A user's own choice stands.
  if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
  QApplication qt(argc, argv);
  // Lets the desktop match the window to tavlenor.desktop (its icon and name).
  QGuiApplication::setDesktopFileName(QStringLiteral("tavlenor"));
  tavlenor::app::install_desktop_look(qt);
  // Ctrl+C in the terminal and the session's SIGTERM end the program; the handlers go in first,
  // so that a signal during the start-up is not lost (it is acted on once the loop runs).
  tavlenor::app::DesktopProgram* running = nullptr;
  bool ended = false;
  const tavlenor::app::QuitOnSignals quit_on_signals([&running, &ended] {
    ended = true;
    if (running) running->end_by_signal();
  });
  tavlenor::app::DesktopOptions options;
  // A folder that cannot be made is handed over all the same: the recovery keeper finds it
  // unusable and the window says so once, instead of the work going unprotected in silence.
  options.recovery_folder =
      tavlenor::platform::user_state_folder().value_or(tavlenor::platform::intended_state_folder());
  tavlenor::app::DesktopProgram program(options);
  running = &program;
  program.start(join_arguments(arguments));
  // A signal that came while the start-up showed a message (a refused project) ended that
  // message's loop; the main loop would never hear of it.
  if (ended) return 0;
  program.window().show_centred();
  QTimer::singleShot(0, [&program] { program.offer_recovery(); });
  return QApplication::exec();
}
