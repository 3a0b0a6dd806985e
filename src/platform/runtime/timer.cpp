#include "platform/runtime/timer.h"

#include <utility>

namespace corvane {

TTimer::TTimer(Runtime& runtime, Millis interval, bool enabled)
    : source_(runtime.CreateTimerSource([this] { Fire(); })),
      interval_(interval),
      enabled_(enabled) {
  if (enabled_) Restart();
}

TTimer::~TTimer() = default;

void TTimer::SetInterval(Millis interval) {
  if (interval == interval_) return;
  interval_ = interval;
  if (enabled_) Restart();
}

void TTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (enabled_) {
    Restart();
  } else {
    source_->Stop();
  }
}

void TTimer::Restart() {
  // TimerSource::Start stops the source for an interval of zero or less.
  source_->Start(interval_);
}

void TTimer::Fire() {
  // The handler runs from a copy, so that it may replace OnTimer or destroy this timer
  // while it runs; nothing of this object is touched after the call.
  const std::function<void()> handler = OnTimer;
  if (!handler) return;
  try {
    handler();
  } catch (...) {
    // A failed tick is dropped; the timer stays as the handler left it.
  }
}

}  // namespace corvane
