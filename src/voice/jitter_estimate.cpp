#include "voice/jitter_estimate.h"

#include <algorithm>

namespace corvane {
namespace {

constexpr std::int64_t kBufferUs = JitterEstimate::kBufferUs;

// The schedule moves up by the least lateness of each run of this many datagrams.
constexpr int kShiftRun = 16;
// Added to the jitter before it is turned into blocks: the delay of the device itself and
// the part of a late arrival that a schedule moved up by a run hides.
constexpr std::int64_t kMarginUs = 10000;
// Lateness beyond this is stored as this (a peer that stalls for a minute needs no more
// than the longest pre-roll anyway).
constexpr std::int64_t kCapUs = 60000000;

}  // namespace

void JitterEstimate::Arrived(Millis now, bool burst_start) {
  const std::int64_t at = static_cast<std::int64_t>(now.count()) * 1000;
  if (burst_start) {
    // A new burst starts its own schedule; its first datagram measures nothing.
    due_us_ = at + kBufferUs;
    run_ = 0;
    return;
  }
  if (at < due_us_) due_us_ = at;
  const std::int64_t late_us = std::min(at - due_us_, kCapUs);
  due_us_ += kBufferUs;
  // When every datagram of a run came late, the schedule is behind the stream (a datagram
  // was lost, or the path got longer): it moves up by the least of them.
  run_least_us_ = run_ == 0 ? late_us : std::min(run_least_us_, late_us);
  if (++run_ == kShiftRun) {
    due_us_ += run_least_us_;
    run_ = 0;
  }

  lateness_us_[next_] = static_cast<std::int32_t>(late_us);
  next_ = (next_ + 1) % kWindow;
  jitter_us_ = *std::max_element(lateness_us_.begin(), lateness_us_.end());
}

std::uint8_t JitterEstimate::Preroll() const {
  const std::int64_t blocks = (jitter_us_ + kMarginUs + kBufferUs - 1) / kBufferUs;
  return static_cast<std::uint8_t>(std::clamp<std::int64_t>(blocks, kMinPreroll, kMaxPreroll));
}

}  // namespace corvane
