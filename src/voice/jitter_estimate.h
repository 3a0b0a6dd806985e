#pragma once

#include <array>
#include <cstdint>

#include "platform/runtime/runtime.h"

namespace corvane {

// How late one peer's voice datagrams arrive against their nominal spacing of one buffer
// (640 samples at 22050 Hz), and the pre-roll that covers it.
//
// Each burst of speech sets a schedule by its first datagram: every next datagram is due one
// buffer after the one before. A datagram earlier than its due time moves the schedule to it,
// so the schedule follows the fastest path seen; a later one is late by the difference. When a
// whole run of 16 datagrams came late the schedule moves up by the least of them, so that a
// lost datagram (which makes all after it look one buffer late) leaves the figure once the
// window has passed instead of adding up. The jitter is the greatest lateness among the last
// kWindow datagrams (about four seconds of speech), bursts before included. Fixed storage:
// nothing is allocated per datagram.
class JitterEstimate {
 public:
  // One buffer of 640 samples at 22050 Hz, in microseconds: the nominal spacing.
  static constexpr std::int64_t kBufferUs = 640LL * 1000000 / 22050;
  // Datagrams whose lateness the jitter looks back on.
  static constexpr std::size_t kWindow = 128;
  // Fewest and most blocks a pre-roll holds.
  static constexpr std::uint8_t kMinPreroll = 2;
  static constexpr std::uint8_t kMaxPreroll = 15;

  // One accepted datagram arrived at `now`; `burst_start` when it opens a new burst of
  // speech (its peer had been silent for the restart gap).
  void Arrived(Millis now, bool burst_start);

  // The greatest lateness in the window.
  Millis Jitter() const { return Millis(jitter_us_ / 1000); }
  // Blocks of pre-roll that cover the jitter with a margin, kMinPreroll to kMaxPreroll.
  std::uint8_t Preroll() const;

 private:
  std::array<std::int32_t, kWindow> lateness_us_{};
  std::size_t next_ = 0;
  std::int64_t due_us_ = 0;  // when the next datagram of the burst is due
  int run_ = 0;              // datagrams in the current run
  std::int64_t run_least_us_ = 0;
  std::int32_t jitter_us_ = 0;
};

}  // namespace corvane
