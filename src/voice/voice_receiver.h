#pragma once

#include "features/radio_link.h"
#include "platform/runtime/ipv4.h"
#include "protocol/peer_datagram.h"
#include "session/session_context.h"

namespace corvane {

// The voice receive path: the receive indication (RXLED, RXTrigger) for every datagram on the
// peer socket, and the dgVoice case: sender and channel checks, decipher and marker check,
// port pinning, the player restart after a pause, the radio keying, CS_Play following the
// peer heard last, and decoding into the peer's own chain. Sets RXTrigger's event.
class VoiceReceiver {
 public:
  // `radio` may be null (no radio link); it must outlive the receiver otherwise.
  VoiceReceiver(SessionContext& context, TRadioLink* radio);
  ~VoiceReceiver();
  VoiceReceiver(const VoiceReceiver&) = delete;
  VoiceReceiver& operator=(const VoiceReceiver&) = delete;

  // The opening steps, for every datagram on the peer socket before it is dispatched.
  void DatagramArrived();
  // One dgVoice, already checked by the receive rules; `from` is its source.
  void OnVoice(const TPeerDatagram& datagram, const Endpoint& from);
  // RXTriggerTimer: the end of the receive indication.
  void RXTriggerTimer();

 private:
  SessionContext& c_;
  TAudio& audio_;
  TRadioLink* radio_;
};

}  // namespace corvane
