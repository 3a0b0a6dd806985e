#pragma once

#include <functional>
#include <optional>

#include "platform/runtime/runtime.h"
#include "platform/runtime/sim_event_queue.h"

namespace corvane {

class SimHost;

// A PostedEvent on a simulated host: each post is one entry in the host's event queue whose
// task only points back here, so it needs no heap.
class SimPostedEvent : public PostedEvent {
 public:
  SimPostedEvent(SimHost& host, std::function<void()> work);
  ~SimPostedEvent() override;
  SimPostedEvent(const SimPostedEvent&) = delete;
  SimPostedEvent& operator=(const SimPostedEvent&) = delete;

  void Post() override;
  void Cancel() override;
  bool Pending() const override { return pending_.has_value(); }

 private:
  void OnDue();

  SimHost& host_;
  std::function<void()> work_;
  std::optional<SimEventQueue::Key> pending_;
};

}  // namespace corvane
