#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>

#include "platform/runtime/runtime.h"

namespace corvane {

// Pending work of one simulated host (or of the world itself), ordered by virtual time,
// then by a sequence number that the world hands out in insertion order, so that the
// queues of all hosts merge into one order.
class SimEventQueue {
 public:
  struct Key {
    Millis time;
    std::uint64_t sequence = 0;
    auto operator<=>(const Key&) const = default;
  };

  void Add(const Key& key, std::function<void()> task);
  // Removes a pending event; nothing when it has already run.
  void Cancel(const Key& key);
  std::optional<Key> Next() const;
  // Removes the first event and returns its task. The queue must not be empty.
  std::function<void()> TakeNext();
  bool Empty() const { return events_.empty(); }

 private:
  std::map<Key, std::function<void()>> events_;
};

}  // namespace corvane
