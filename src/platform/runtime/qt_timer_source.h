#pragma once

#include <functional>
#include <memory>

#include "platform/runtime/destroyed_flag.h"
#include "platform/runtime/runtime.h"

class QTimer;

namespace corvane {

// A TimerSource on a QTimer of the calling thread's event loop.
class QtTimerSource : public TimerSource {
 public:
  explicit QtTimerSource(std::function<void()> fire);
  ~QtTimerSource() override;

  void Start(Millis interval) override;
  void Stop() override;

 private:
  void OnTimeout();

  std::unique_ptr<QTimer> timer_;
  std::function<void()> fire_;
  DestroyedFlag destroyed_;
};

}  // namespace corvane
