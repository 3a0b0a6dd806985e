#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/runtime/runtime.h"
#include "platform/runtime/timer.h"
#include "platform/wave/pcm_source.h"

namespace corvane {

// An echo-test peer: collects the decoded voice of each peer and, once a transmission has
// ended (no block from that peer for more than kPause), plays it into its own microphone
// with the talk button held, so the channel hears it back. Transmissions wait their turn in
// arrival order, at most kMaxWaiting of them (later ones are not echoed while that many
// wait); each is cut to kMaxTransmission.
//
// A transmission is echoed without its constant offset (a high-pass far below speech). The
// codec decodes digital silence to a flat +16: a sender whose microphone delivers digital
// silence leaves that at the end of every transmission, and echoed as it is, the step from
// it to this peer's own silence came back from the codec as a low thump of about -27 dBFS.
class EchoPeer {
 public:
  static constexpr Millis kPause{500};
  static constexpr Millis kMaxTransmission{60000};
  static constexpr Millis kPoll{50};
  static constexpr std::size_t kMaxWaiting = 8;

  // `set_talk` presses (true) and releases (false) the talk button.
  EchoPeer(Runtime& runtime, std::function<void(bool)> set_talk);
  EchoPeer(const EchoPeer&) = delete;
  EchoPeer& operator=(const EchoPeer&) = delete;

  // One decoded block of 16-bit 22050 Hz mono voice from `peer`.
  void Heard(const std::string& peer, std::span<const std::uint8_t> pcm);

  // What the microphone hears: the waiting transmissions, then silence (16-bit 22050 Hz
  // mono). The source reads from this echo peer and must not outlive it.
  std::unique_ptr<PcmSource> MakeMicrophone();

  bool Talking() const { return talking_; }
  // Bytes waiting to be played back, the one being played included.
  std::size_t Pending() const;

 private:
  // Hands the microphone's reads on to the echo peer, which owns the queue.
  class Source : public PcmSource {
   public:
    explicit Source(EchoPeer& owner) : owner_(owner) {}
    WaveFormat Format() const override { return WaveFormat{}; }
    void Read(std::span<std::uint8_t> out) override { owner_.Read(out); }

   private:
    EchoPeer& owner_;
  };

  struct Burst {
    std::vector<std::uint8_t> pcm;
    Millis last{0};
  };

  void Read(std::span<std::uint8_t> out);
  void Check();

  Runtime& runtime_;
  std::function<void(bool)> set_talk_;
  std::map<std::string, Burst> bursts_;
  std::deque<std::vector<std::uint8_t>> queue_;
  std::size_t played_ = 0;  // bytes of queue_.front() already read
  bool talking_ = false;
  TTimer poll_;
};

}  // namespace corvane
