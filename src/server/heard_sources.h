#pragma once

#include <chrono>
#include <cstddef>
#include <unordered_map>

#include "platform/runtime/ipv4.h"
#include "server/endpoint_hash.h"

namespace corvane {

// The source endpoints the server has taken a well-formed request from lately. A source
// heard before may be answered with more bytes than it sent; a new one may not, so that a
// single datagram with a forged source cannot make the server send a larger reply to a
// third party. An endpoint is forgotten `memory` after its last datagram; the table holds
// at most `capacity` endpoints, and while it is full new ones are simply not remembered.
class HeardSources {
 public:
  using Millis = std::chrono::milliseconds;

  HeardSources(Millis memory, std::size_t capacity) : memory_(memory), capacity_(capacity) {}

  // Records a datagram from `source` at `now`; returns whether the source had been heard
  // within the memory before.
  bool Hear(const Endpoint& source, Millis now);
  void Sweep(Millis now);

  std::size_t Size() const { return last_heard_.size(); }

 private:
  Millis memory_;
  std::size_t capacity_;
  std::unordered_map<Endpoint, Millis, EndpointHash> last_heard_;
};

}  // namespace corvane
