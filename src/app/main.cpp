// tavlenor: the desktop program. Usage:
//   tavlenor [PROJECT.tvl]
//   tavlenor --screenshot OUT.png [--size WIDTH HEIGHT] [--select START END] [--pointer X Y]
//            [PROJECT.tvl]
//   tavlenor --help | --version

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/arguments.h"
#include "app/desktop.h"
#include "app/quit_on_signals.h"
#include "app/screenshot.h"
#include "platform/clock.h"
#include "platform/config_folder.h"
#include "platform/progress.h"
#include "platform/state_folder.h"

namespace {

// Starts the program on the offscreen platform, loads the project as the command line would,
// renders and writes the client area to a PNG file.
int take_screenshot(int argc, char** argv, const tavlenor::app::ScreenshotRequest& request) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qt(argc, argv);
  // A picture in the system's language (LANG=ja_JP.UTF-8: Japanese); no setting is read.
  tavlenor::app::install_desktop_look(qt, tavlenor::app::user_language(std::string()));
  tavlenor::app::ScreenshotPorts ports;
  tavlenor::app::DesktopProgram program(ports.options());
  if (!tavlenor::app::start_for_screenshot(program, request)) return 1;
  program.window().show();
  QWidget* client = program.window().client_area();
  if (request.width > 0) {
    program.window().resize(request.width,
                            request.height + program.window().height() - client->height());
    QApplication::processEvents();
  }
  const int scale = std::max(1, static_cast<int>(std::lround(client->devicePixelRatioF())));
  tavlenor::app::render_views(program.application(), request, scale);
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
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  tavlenor::app::ScreenshotRequest request;
  // --help and --version answer without starting Qt, so they work without a display.
  const tavlenor::app::Invocation invocation = tavlenor::app::parse_arguments(arguments, request);
  if (const std::optional<int> status =
          tavlenor::app::answer_without_window(invocation, "OUT.png")) {
    return *status;
  }
  if (invocation == tavlenor::app::Invocation::screenshot) {
    return take_screenshot(argc, argv, request);
  }

  // Following playback repaints strips of a few thousand pixels 33 times a second. Through shared
  // memory, Qt's X11 backing store waits for the server to finish reading the image before each
  // paint, a round trip per step; sending the strips costs less. A user's own choice stands.
  if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
  QApplication qt(argc, argv);
  // Lets the desktop match the window to tavlenor.desktop (its icon and name).
  QGuiApplication::setDesktopFileName(QStringLiteral("tavlenor"));
  tavlenor::app::install_desktop_look(
      qt, tavlenor::app::user_language(
              tavlenor::platform::user_config_folder().value_or(std::string())));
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
  program.start(tavlenor::app::join_arguments(arguments));
  // A signal that came while the start-up showed a message (a refused project) ended that
  // message's loop; the main loop would never hear of it.
  if (ended) return 0;
  program.window().show_centred();
  QTimer::singleShot(0, [&program] { program.offer_recovery(); });
  return QApplication::exec();
}
