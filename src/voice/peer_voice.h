#pragma once

#include <cstdint>
#include <span>

#include "audio/audio_convertor.h"
#include "audio/audio_out.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/timer.h"
#include "platform/wave/wave_device.h"
#include "session/peer.h"
#include "session/peer_services.h"
#include "voice/duplicate_filter.h"
#include "voice/jitter_estimate.h"
#include "voice/voice_constants.h"

namespace corvane {

// One peer's voice chain: the Decoder (GSM 06.10 to PCM) feeding the Player, which holds a
// pre-roll of 15 blocks after every (re)start. A burst too short to fill the pre-roll is not
// left waiting: once the peer has been silent for the restart gap, what the Player holds is
// played out, and a restart while that audio is still playing keeps it and queues silence
// up to a full pre-roll behind it instead of cutting it off.
//
// The chain measures how late the peer's datagrams arrive (JitterEstimate). With low latency
// on, a (re)start holds only the blocks that cover that jitter instead of 15. While the peer
// talks, a block that comes too late finds the player run dry and plays as it arrives: the
// wait has grown the cushion for every block behind it, at once and by no more than that
// block was late. The cushion shrinks only at the next restart after a pause, never by
// dropping or skipping audio.
class PeerVoice : public PeerVoiceChain {
 public:
  // `peer` owns the chain; `decoded` (may be empty) must outlive it. `low_latency` (may be
  // empty: off) tells whether the adaptive pre-roll is on; it is asked at every (re)start.
  PeerVoice(Runtime& runtime, WaveDevices& devices, const TClient& peer,
            const DecodedVoiceHandler& decoded, LowLatencySwitch low_latency = {});
  ~PeerVoice() override;

  // The pre-roll the next (re)start holds, in blocks.
  std::uint8_t Preroll() const;
  // The peer's measured jitter.
  Millis Jitter() const { return jitter_.Jitter(); }

  // Whether `gsm` arriving at `now` is a network copy of a datagram already taken; a
  // datagram that is not is remembered for the next ones.
  bool IsCopy(std::span<const std::uint8_t> gsm, Millis now) { return copies_.IsCopy(gsm, now); }

  // Starts a new pre-roll after a pause (step 5 of the receive path).
  void Restart();
  // Decodes `gsm` and queues the block (step 8). Raises the decoder's or player's errors.
  void Convert(std::span<const std::uint8_t> gsm);

  // Destroyed in reverse: the Decoder goes first, then the Player.
  TdeAudioOut Player;
  TdeAudioConvertor Decoder;

 private:
  bool LowLatency() const { return low_latency_ && low_latency_(); }
  void CheckPreroll();
  void FlushPreroll();

  Runtime& runtime_;
  const TClient& peer_;
  const DecodedVoiceHandler& decoded_;
  LowLatencySwitch low_latency_;
  JitterEstimate jitter_;
  DuplicateFilter copies_;
  // Runs while the Player pre-rolls: plays a held short burst once the peer fell silent.
  TTimer preroll_check_;
  bool flushed_ = false;  // the Player's audio since the last restart was played out early
};

// Makes each announced peer's PeerVoice on the client's wave devices.
class PeerVoiceFactory : public PeerVoiceChainFactory {
 public:
  PeerVoiceFactory(Runtime& runtime, WaveDevices& devices, const DecodedVoiceHandler& decoded,
                   LowLatencySwitch low_latency = {})
      : runtime_(runtime),
        devices_(devices),
        decoded_(decoded),
        low_latency_(std::move(low_latency)) {}
  std::unique_ptr<PeerVoiceChain> MakeVoiceChain(const TClient& peer) override;

 private:
  Runtime& runtime_;
  WaveDevices& devices_;
  const DecodedVoiceHandler& decoded_;
  LowLatencySwitch low_latency_;
};

}  // namespace corvane
