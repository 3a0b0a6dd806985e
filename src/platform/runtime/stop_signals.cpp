/*
 * Forwards SIGTERM and SIGINT to the Qt loop through a pipe. The constructor makes a nonblocking
 * pipe and publishes its write end in g_signal_fd before installing the handlers. It then watches
 * the read end with a notifier, whose activation drains the pipe and calls stop. Setup stops at
 * the first failure, leaving Installed false.
 */
#include "platform/runtime/stop_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace corvane {
namespace {

// The write end of the pipe, for the signal handler: a signal handler can reach nothing
// but process-wide state. Set once before the handlers are installed.
volatile sig_atomic_t g_signal_fd = -1;

extern "C" void OnStopSignal(int signal) {
  // write may change errno under the code the signal interrupted.
  const int saved_errno = errno;
  const unsigned char byte = static_cast<unsigned char>(signal);
  if (g_signal_fd >= 0) {
    // The write end is nonblocking, so when the pipe is full the byte is dropped rather than the
    // handler blocking.
    [[maybe_unused]] const ssize_t written = write(g_signal_fd, &byte, 1);
  }
  errno = saved_errno;
}

}  // namespace

StopSignals::StopSignals(std::function<void(int)> stop) : stop_(std::move(stop)) {
  if (pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) return;
  g_signal_fd = fds_[1];
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  if (sigaction(SIGTERM, &action, nullptr) != 0 || sigaction(SIGINT, &action, nullptr) != 0) {
    return;
  }
  notifier_ = std::make_unique<QSocketNotifier>(fds_[0], QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Drain(); });
}

// Default actions return before the descriptor is cleared and the pipe closed.
StopSignals::~StopSignals() {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  g_signal_fd = -1;
  notifier_.reset();
  for (const int fd : fds_) {
    if (fd >= 0) close(fd);
  }
}

void StopSignals::Drain() {
  unsigned char byte = 0;
  int last = 0;
  while (read(fds_[0], &byte, 1) == 1) last = byte;
  if (last != 0 && stop_) stop_(last);
}

}  // namespace corvane
