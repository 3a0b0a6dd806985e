#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <memory>

namespace corvane {

// Turns SIGTERM and SIGINT into a call on the Qt event loop. The signal handler only writes
// the signal number into a pipe (write is safe in a signal handler); a QSocketNotifier on
// the pipe's other end calls `stop` from the loop. One instance per process.
class StopSignals {
 public:
  explicit StopSignals(std::function<void(int signal)> stop);
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // False when the pipe or the handlers could not be set up.
  bool Installed() const { return notifier_ != nullptr; }

 private:
  void Drain();

  std::function<void(int)> stop_;
  int fds_[2] = {-1, -1};
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace corvane
