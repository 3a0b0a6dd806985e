/*
 * Keeps one token bucket per address and refills it lazily. Refilled adds the tokens earned since
 * the bucket's last update each time the bucket is looked at, so no timer runs per address.
 * HasToken and Take both go through it. Sweep drops buckets that would be full by now.
 */
#include "server/address_rate_limiter.h"

#include <algorithm>

namespace corvane {

AddressRateLimiter::AddressRateLimiter(double rate, double burst, std::size_t capacity)
    : rate_per_ms_(rate / 1000.0), burst_(std::max(burst, 1.0)), capacity_(capacity) {}

AddressRateLimiter::Bucket* AddressRateLimiter::Refilled(Ipv4 address, Millis now) {
  auto found = buckets_.find(address);
  if (found == buckets_.end()) {
    if (buckets_.size() >= capacity_) return nullptr;
    found = buckets_.emplace(address, Bucket{burst_, now}).first;
  }
  Bucket& bucket = found->second;
  const auto elapsed = static_cast<double>(std::max(now - bucket.updated, Millis(0)).count());
  bucket.tokens = std::min(burst_, bucket.tokens + elapsed * rate_per_ms_);
  bucket.updated = std::max(now, bucket.updated);
  return &bucket;
}

bool AddressRateLimiter::HasToken(Ipv4 address, Millis now) {
  if (rate_per_ms_ <= 0) return true;
  const Bucket* bucket = Refilled(address, now);
  return bucket != nullptr && bucket->tokens >= 1.0;
}

bool AddressRateLimiter::Take(Ipv4 address, Millis now) {
  if (rate_per_ms_ <= 0) return true;
  Bucket* bucket = Refilled(address, now);
  if (bucket == nullptr || bucket->tokens < 1.0) return false;
  bucket->tokens -= 1.0;
  return true;
}

void AddressRateLimiter::Sweep(Millis now) {
  std::erase_if(buckets_, [&](const auto& entry) {
    const Bucket& bucket = entry.second;
    const auto elapsed = static_cast<double>(std::max(now - bucket.updated, Millis(0)).count());
    // A bucket that would be full again behaves exactly like a new one, so forgetting it changes
    // no later answer.
    return bucket.tokens + elapsed * rate_per_ms_ >= burst_;
  });
}

}  // namespace corvane
