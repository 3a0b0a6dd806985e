#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <algorithm>

namespace corvane::test_support {

// Ticks every 10 ms on the calling thread's Qt loop and keeps the longest time between two
// ticks: whether anything held the loop (which carries the voice) while it ran.
class LoopGaps {
 public:
  LoopGaps() {
    clock_.start();
    QObject::connect(&ticks_, &QTimer::timeout, [this] {
      longest_ = std::max(longest_, clock_.elapsed() - last_);
      last_ = clock_.elapsed();
    });
    ticks_.start(10);
  }
  // The longest gap so far, the one still open included.
  qint64 Longest() const { return std::max(longest_, clock_.elapsed() - last_); }

 private:
  QElapsedTimer clock_;
  QTimer ticks_;
  qint64 last_ = 0;
  qint64 longest_ = 0;
};

}  // namespace corvane::test_support
