#pragma once

#include <chrono>
#include <cstddef>
#include <unordered_map>

#include "platform/runtime/ipv4.h"
#include "server/endpoint_hash.h"

namespace corvane {

// A token bucket per source address: `rate` tokens a second, at most `burst` saved up. A
// new address starts with a full bucket. The table holds at most `capacity` addresses;
// while it is full, a new address gets nothing until Sweep has freed room, so a flood from
// made-up addresses costs bounded memory. A rate of 0 or less turns the limit off.
class AddressRateLimiter {
 public:
  using Millis = std::chrono::milliseconds;

  AddressRateLimiter(double rate, double burst, std::size_t capacity);

  // True when the address has a whole token now (none is taken).
  bool HasToken(Ipv4 address, Millis now);
  // Takes one token; false when there is none.
  bool Take(Ipv4 address, Millis now);
  // Forgets addresses whose bucket has filled up again: they are as good as new.
  void Sweep(Millis now);

  std::size_t Size() const { return buckets_.size(); }

 private:
  struct Bucket {
    double tokens;
    Millis updated;
  };

  Bucket* Refilled(Ipv4 address, Millis now);

  double rate_per_ms_;
  double burst_;
  std::size_t capacity_;
  std::unordered_map<Ipv4, Bucket, Ipv4Hash> buckets_;
};

}  // namespace corvane
