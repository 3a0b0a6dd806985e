/*
 * Hear refreshes or adds the time a source endpoint was last heard and reports whether that was
 * within memory_; Sweep drops entries older than memory_. A source that finds the table full is
 * not stored, so it counts as unheard every time.
 */
#include "server/heard_sources.h"

namespace corvane {

bool HeardSources::Hear(const Endpoint& source, Millis now) {
  const auto found = last_heard_.find(source);
  if (found != last_heard_.end()) {
    const bool recent = now - found->second <= memory_;
    found->second = now;
    return recent;
  }
  if (last_heard_.size() < capacity_) last_heard_.emplace(source, now);
  return false;
}

void HeardSources::Sweep(Millis now) {
  std::erase_if(last_heard_, [&](const auto& entry) { return now - entry.second > memory_; });
}

}  // namespace corvane
