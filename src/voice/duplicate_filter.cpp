/*
 * Compares each voice datagram with a ring of recently taken ones and stores a new one over the
 * oldest slot.
 */
#include "voice/duplicate_filter.h"

#include <algorithm>

namespace corvane {

bool DuplicateFilter::IsCopy(std::span<const std::uint8_t> gsm, Millis now) {
  const bool copy = std::any_of(taken_.begin(), taken_.end(), [&](const Taken& t) {
    // With kWindow at 10 ms, bytes taken at 100 ms match a datagram arriving at 109 ms but not one
    // arriving at 110 ms.
    return t.size != 0 && now - t.at < kWindow &&
           std::equal(gsm.begin(), gsm.end(), t.gsm.begin(), t.gsm.begin() + t.size);
  });
  // A copy is not stored again, an empty payload would read as an empty slot, and an over-long one
  // would not fit.
  if (copy || gsm.empty() || gsm.size() > static_cast<std::size_t>(kMaxVoiceLength)) return copy;
  Taken& slot = taken_[next_];
  next_ = (next_ + 1) % taken_.size();
  slot.at = now;
  slot.size = gsm.size();
  std::copy(gsm.begin(), gsm.end(), slot.gsm.begin());
  return false;
}

}  // namespace corvane
