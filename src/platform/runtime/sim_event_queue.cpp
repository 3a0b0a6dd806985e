#include "platform/runtime/sim_event_queue.h"

#include <utility>

namespace corvane {

void SimEventQueue::Add(const Key& key, std::function<void()> task) {
  events_.emplace(key, std::move(task));
}

void SimEventQueue::Cancel(const Key& key) {
  events_.erase(key);
}

std::optional<SimEventQueue::Key> SimEventQueue::Next() const {
  if (events_.empty()) return std::nullopt;
  return events_.begin()->first;
}

std::function<void()> SimEventQueue::TakeNext() {
  auto node = events_.extract(events_.begin());
  return std::move(node.mapped());
}

}  // namespace corvane
