/*
 * Runs a callback once per Post on the host's queue at the current virtual time. pending_ holds
 * the queue key, so a second Post before it runs adds nothing. OnDue clears the key first, so the
 * work may post again.
 */
#include "platform/runtime/sim_posted_event.h"

#include <utility>

#include "platform/runtime/sim_host.h"

namespace corvane {

SimPostedEvent::SimPostedEvent(SimHost& host, std::function<void()> work)
    : host_(host), work_(std::move(work)) {}

// Cancels on destruction, so no queued task still points here.
SimPostedEvent::~SimPostedEvent() {
  Cancel();
}

void SimPostedEvent::Post() {
  if (pending_) return;
  pending_ = host_.Schedule(host_.now(), [this] { OnDue(); });
}

void SimPostedEvent::Cancel() {
  if (!pending_) return;
  host_.Cancel(*pending_);
  pending_.reset();
}

void SimPostedEvent::OnDue() {
  pending_.reset();
  // Runs from a copy: the work may destroy this event.
  const std::function<void()> work = work_;
  work();
}

}  // namespace corvane
