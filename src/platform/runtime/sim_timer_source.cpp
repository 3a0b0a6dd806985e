/*
 * Drives a repeating callback from the host's virtual clock. Start cancels any pending tick and
 * queues one an interval ahead. Each due tick queues its successor before firing, and pending_
 * always holds the one queued key.
 */
#include "platform/runtime/sim_timer_source.h"

#include "platform/runtime/sim_host.h"

namespace corvane {

SimTimerSource::SimTimerSource(SimHost& host, std::function<void()> fire)
    : host_(host), fire_(std::move(fire)) {}

// Cancels the queued tick, whose task points back at this object.
SimTimerSource::~SimTimerSource() {
  Stop();
}

void SimTimerSource::Start(Millis interval) {
  Stop();
  // An interval of zero or less leaves the source stopped.
  if (interval <= Millis(0)) return;
  interval_ = interval;
  ScheduleNext();
}

void SimTimerSource::Stop() {
  if (!pending_) return;
  host_.Cancel(*pending_);
  pending_.reset();
}

void SimTimerSource::ScheduleNext() {
  pending_ = host_.Schedule(host_.now() + interval_, [this] { OnDue(); });
}

void SimTimerSource::OnDue() {
  ScheduleNext();
  // Runs from a copy: the callback may destroy this source.
  const std::function<void()> fire = fire_;
  fire();
}

}  // namespace corvane
