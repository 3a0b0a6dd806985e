#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/runtime/runtime.h"
#include "protocol/voice_payload.h"

namespace corvane {

// Tells a network copy of one peer's voice datagram from new voice. The datagrams carry no
// sequence number, so a copy is recognised by its GSM bytes: the same bytes as one of the
// last few datagrams taken from the peer, arriving within a third of a buffer after it, as
// the copies a network makes do. Speech never repeats a buffer to the bit; digital silence
// does, at the talker's pace of one buffer, and is kept unless jitter bunches it that
// closely, when a silent buffer is worth no more than a lost one. A copy that lags its
// original by more than the window is played again. Fixed storage: nothing is allocated
// per datagram.
class DuplicateFilter {
 public:
  // How long after a datagram a copy of it is still recognised: a third of a buffer
  // (640 samples at 22050 Hz, 29.02 ms), so silence arriving at its own pace is kept even
  // through some jitter.
  static constexpr Millis kWindow{10};
  // The datagrams looked back on: copies overtaken by newer datagrams are still found.
  static constexpr std::size_t kRemembered = 4;

  // True when `gsm` arriving at `now` is a copy of a datagram taken earlier; otherwise the
  // datagram is taken and remembered.
  bool IsCopy(std::span<const std::uint8_t> gsm, Millis now);

 private:
  struct Taken {
    Millis at{0};
    std::size_t size = 0;  // 0: the slot is empty
    std::array<std::uint8_t, kMaxVoiceLength> gsm{};
  };

  std::array<Taken, kRemembered> taken_{};
  std::size_t next_ = 0;
};

}  // namespace corvane
