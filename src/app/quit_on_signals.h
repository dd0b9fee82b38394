#pragma once
// SIGINT and SIGTERM end the desktop program the normal way: the handler only writes a byte to a
// pipe (all a handler may safely do); the event loop reads it and runs the program's own ending.

#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <memory>

namespace tavlenor::app {

class QuitOnSignals {
 public:
  // Installs the handlers; `on_signal` runs on the event loop's thread for each signal that
  // arrived. Needs the QApplication. Only one may exist at a time. Without a pipe (the system
  // refused one) the signals end the program as they would without this.
  explicit QuitOnSignals(std::function<void()> on_signal);
  // Puts the default handlers back.
  ~QuitOnSignals();
  QuitOnSignals(const QuitOnSignals&) = delete;
  QuitOnSignals& operator=(const QuitOnSignals&) = delete;

 private:
  void drain();

  std::function<void()> on_signal_;
  int read_fd_ = -1;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace tavlenor::app
