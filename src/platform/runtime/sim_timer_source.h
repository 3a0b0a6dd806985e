#pragma once

#include <functional>
#include <optional>

#include "platform/runtime/runtime.h"
#include "platform/runtime/sim_event_queue.h"

namespace corvane {

class SimHost;

// A TimerSource on a simulated host's virtual clock. Each tick schedules the next one
// before it fires, so the callback may stop, restart or destroy the source.
class SimTimerSource : public TimerSource {
 public:
  SimTimerSource(SimHost& host, std::function<void()> fire);
  ~SimTimerSource() override;
  SimTimerSource(const SimTimerSource&) = delete;
  SimTimerSource& operator=(const SimTimerSource&) = delete;

  void Start(Millis interval) override;
  void Stop() override;

 private:
  void ScheduleNext();
  void OnDue();

  SimHost& host_;
  std::function<void()> fire_;
  Millis interval_{0};
  std::optional<SimEventQueue::Key> pending_;
};

}  // namespace corvane
