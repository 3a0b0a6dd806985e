#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "platform/runtime/timer.h"
#include "session/session_context.h"

namespace corvane {

// The voice transmit path: decides for each captured buffer whether it is sent (talk button
// or VOX level, transmit periods of TXTrigger), encodes it with AC_MIC and sends one dgVoice
// to every live peer on the current channel, enciphered on an enciphered channel. Also the
// talk, VOX and mute buttons with their LEDs. Sets the events of MIC, AC_MIC, TXTrigger and
// `manual_trans` for as long as it lives.
class VoiceTransmitter {
 public:
  VoiceTransmitter(SessionContext& context, TTimer& manual_trans,
                   std::function<void(std::string)> show_status);
  ~VoiceTransmitter();
  VoiceTransmitter(const VoiceTransmitter&) = delete;
  VoiceTransmitter& operator=(const VoiceTransmitter&) = delete;

  // Whether the talk button is held now (pressed and not released): a release leaves
  // TalkHeld set until the next tick of ManualTrans clears it.
  bool TalkHeld() const { return c_.sys.TalkHeld != 0 && !manual_trans_.Enabled(); }

  // MICAudioRecorded: the decision for one captured buffer, at CS_MIC's level of it.
  void MICAudioRecorded(const std::uint8_t* data, std::size_t size);
  // The decision alone: updates VoxFloor and VoxThreshold while VOX is on and tells whether
  // a buffer of this level is to be sent.
  bool ToBeSent(std::int32_t level);
  // Sends one buffer: opens a transmit period if none runs and encodes the buffer.
  void Transmit(const std::uint8_t* data, std::size_t size);
  // AC_MICAudioConverted: builds the dgVoice for `gsm` (at most 130 bytes; more sends
  // nothing) and sends it to each live peer on the channel. A peer that cannot be sent to
  // is skipped; the others still get the datagram. Returns the number of peers sent to.
  int SendVoice(std::span<const std::uint8_t> gsm);
  // TXTriggerTimer: the end of a transmit period.
  void TXTriggerTimer();

  // The talk button (any mouse button), ManualTrans, the VOX and mute buttons.
  void BtnTalkMouseDown();
  void BtnTalkMouseUp();
  void ManualTransTimer();
  void BtnVOXClick();
  void BtnMuteClick();

 private:
  SessionContext& c_;
  TAudio& audio_;
  TTimer& manual_trans_;
  std::function<void(std::string)> show_status_;
};

}  // namespace corvane
