#include "platform/runtime/sim_event_queue.h"

#include <algorithm>
#include <utility>

namespace corvane {
namespace {

// Room for the events a host usually has pending (timers, datagrams in flight, posted work)
// before the vector has to grow.
constexpr std::size_t kInitialCapacity = 64;

}  // namespace

SimEventQueue::SimEventQueue() {
  events_.reserve(kInitialCapacity);
}

void SimEventQueue::Add(const Key& key, std::function<void()> task) {
  events_.push_back(Event{key, std::move(task)});
  SiftUp(events_.size() - 1);
}

void SimEventQueue::Cancel(const Key& key) {
  // Keys are unique. A linear search: a host has tens of pending events, and a cancelled
  // timer is usually near the top.
  const auto found = std::find_if(events_.begin(), events_.end(),
                                  [&](const Event& event) { return event.key == key; });
  if (found != events_.end()) RemoveAt(static_cast<std::size_t>(found - events_.begin()));
}

std::optional<SimEventQueue::Key> SimEventQueue::Next() const {
  if (events_.empty()) return std::nullopt;
  return events_.front().key;
}

std::function<void()> SimEventQueue::TakeNext() {
  return RemoveAt(0);
}

std::function<void()> SimEventQueue::RemoveAt(std::size_t index) {
  std::function<void()> task = std::move(events_[index].task);
  const std::size_t last = events_.size() - 1;
  if (index != last) {
    events_[index] = std::move(events_[last]);
    events_.pop_back();
    // The moved-in event may belong above or below its new place.
    SiftUp(index);
    SiftDown(index);
  } else {
    events_.pop_back();
  }
  return task;
}

void SimEventQueue::SiftUp(std::size_t index) {
  while (index > 0) {
    const std::size_t parent = (index - 1) / 2;
    if (!(events_[index].key < events_[parent].key)) return;
    std::swap(events_[index], events_[parent]);
    index = parent;
  }
}

void SimEventQueue::SiftDown(std::size_t index) {
  const std::size_t size = events_.size();
  while (true) {
    const std::size_t left = 2 * index + 1;
    if (left >= size) return;
    const std::size_t right = left + 1;
    const std::size_t first = right < size && events_[right].key < events_[left].key ? right : left;
    if (!(events_[first].key < events_[index].key)) return;
    std::swap(events_[index], events_[first]);
    index = first;
  }
}

}  // namespace corvane
