#pragma once

#include <functional>
#include <memory>

#include "platform/runtime/runtime.h"

namespace corvane {

// A single pending deadline on the runtime's clock: Schedule replaces any earlier one.
class OneShotTimer {
 public:
  OneShotTimer(Runtime& runtime, std::function<void()> fire)
      : runtime_(runtime), fire_(std::move(fire)) {
    source_ = runtime_.CreateTimerSource([this] {
      source_->Stop();
      pending_ = false;
      fire_();
    });
  }
  OneShotTimer(const OneShotTimer&) = delete;
  OneShotTimer& operator=(const OneShotTimer&) = delete;

  // Fires once at `when`, or 1 ms from now when `when` has already come.
  void ScheduleAt(Millis when) {
    const Millis delay = when > runtime_.now() ? when - runtime_.now() : Millis(1);
    source_->Start(delay);
    pending_ = true;
  }
  void Cancel() {
    if (pending_) source_->Stop();
    pending_ = false;
  }
  bool Pending() const { return pending_; }

 private:
  Runtime& runtime_;
  std::function<void()> fire_;
  std::unique_ptr<TimerSource> source_;
  bool pending_ = false;
};

}  // namespace corvane
