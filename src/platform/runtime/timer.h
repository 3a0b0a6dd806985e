#pragma once

#include <functional>
#include <memory>

#include "platform/runtime/runtime.h"

namespace corvane {

// A periodic timer on the runtime's loop, in the shape the session is written in:
// Interval, Enabled and OnTimer. Enabling a timer that already runs keeps its period;
// disabling and enabling again starts a fresh period. Changing the interval of a running
// timer starts a fresh period with the new interval. A timer with an interval of zero does
// not fire, whatever Enabled says. OnTimer may disable, re-enable, reconfigure or destroy its
// own timer; an exception it throws is swallowed and the timer keeps running.
class TTimer {
 public:
  TTimer(Runtime& runtime, Millis interval, bool enabled);
  ~TTimer();
  TTimer(const TTimer&) = delete;
  TTimer& operator=(const TTimer&) = delete;

  Millis Interval() const { return interval_; }
  void SetInterval(Millis interval);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

  std::function<void()> OnTimer;

 private:
  void Fire();
  void Restart();

  std::unique_ptr<TimerSource> source_;
  Millis interval_;
  bool enabled_ = false;
};

}  // namespace corvane
