#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/runtime/runtime.h"

namespace corvane {

// Pending work of one simulated host (or of the world itself), ordered by virtual time,
// then by a sequence number that the world hands out in insertion order, so that the
// queues of all hosts merge into one order.
//
// A binary heap in one vector: once the queue has held as many events as it will hold at
// its busiest, adding, taking and cancelling events allocates nothing (a task whose
// callable fits std::function's inline buffer allocates nothing either), which keeps a
// simulated audio path of 34 blocks a second off the heap.
class SimEventQueue {
 public:
  struct Key {
    Millis time;
    std::uint64_t sequence = 0;
    auto operator<=>(const Key&) const = default;
  };

  SimEventQueue();

  void Add(const Key& key, std::function<void()> task);
  // Removes a pending event; nothing when it has already run.
  void Cancel(const Key& key);
  std::optional<Key> Next() const;
  // Removes the first event and returns its task. The queue must not be empty.
  std::function<void()> TakeNext();
  bool Empty() const { return events_.empty(); }
  std::size_t Size() const { return events_.size(); }

 private:
  struct Event {
    Key key;
    std::function<void()> task;
  };

  // Removes the event at `index` and restores the heap order.
  std::function<void()> RemoveAt(std::size_t index);
  void SiftUp(std::size_t index);
  void SiftDown(std::size_t index);

  std::vector<Event> events_;  // events_[0] is the first; a parent never comes after a child
};

}  // namespace corvane
