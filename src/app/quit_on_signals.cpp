#include "app/quit_on_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace tavlenor::app {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM};

// The pipe's write end, for the handler. A handler gets no context, so this one descriptor is the
// program's only global: written once before the handlers go in, read only by them.
volatile sig_atomic_t g_signal_pipe = -1;

void on_signal(int) {
  const int saved = errno;
  const char byte = 1;
  // Non-blocking: with the pipe full, a byte is pending anyway.
  [[maybe_unused]] const ssize_t written = ::write(g_signal_pipe, &byte, 1);
  errno = saved;
}

void handle(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // Interrupted system calls (the event loop's poll among them) carry on.
  action.sa_flags = SA_RESTART;
  ::sigaction(signal_number, &action, nullptr);
}

}  // namespace

QuitOnSignals::QuitOnSignals(std::function<void()> on_signal_run)
    : on_signal_(std::move(on_signal_run)) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  read_fd_ = fds[0];
  g_signal_pipe = fds[1];
  notifier_ = std::make_unique<QSocketNotifier>(read_fd_, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { drain(); });
  for (int s : kSignals) handle(s, &on_signal);
}

QuitOnSignals::~QuitOnSignals() {
  if (!notifier_) return;
  for (int s : kSignals) handle(s, SIG_DFL);
  notifier_.reset();
  ::close(g_signal_pipe);
  g_signal_pipe = -1;
  ::close(read_fd_);
}

void QuitOnSignals::drain() {
  char bytes[16];
  bool any = false;
  while (::read(read_fd_, bytes, sizeof bytes) > 0) any = true;
  if (any) on_signal_();
}

}  // namespace tavlenor::app
