/*
 * Runs the receive side of the peer socket. DatagramArrived lights RXLED and enables RXTrigger,
 * whose tick turns both off again. OnVoice, under the session lock, ignores unknown senders and
 * other channels and flags a key mismatch on the peer's member line. It drops network copies, then
 * pins the peer's port, restarts its player after a pause, keys the radio and decodes into the
 * peer's chain.
 */
#include "voice/voice_receiver.h"

#include "features/radio_gate.h"
#include "protocol/voice_payload.h"
#include "voice/peer_voice.h"
#include "voice/voice_constants.h"

namespace corvane {

VoiceReceiver::VoiceReceiver(SessionContext& context, TRadioLink* radio)
    : c_(context), audio_(context.audio), radio_(radio) {
  audio_.RXTrigger.OnTimer = [this] { RXTriggerTimer(); };
}

VoiceReceiver::~VoiceReceiver() {
  audio_.RXTrigger.OnTimer = nullptr;
}

void VoiceReceiver::DatagramArrived() {
  c_.views.leds.Set("RXLED", true);
  audio_.RXTrigger.SetEnabled(true);
}

void VoiceReceiver::OnVoice(const TPeerDatagram& datagram, const Endpoint& from) {
  std::lock_guard guard(c_.lock);
  const int index = c_.peers.FindPeer(datagram.ClientID.view());
  if (index < 0) return;
  if (datagram.Channel != c_.channels.Current) return;
  TClient& peer = c_.peers.At(static_cast<std::size_t>(index));

  const TVoiceFrame frame = ReadVoicePayload(datagram, audio_.LbDES);
  if (frame.Verdict() == TVoiceVerdict::kKeyMismatch) {
    c_.peers.SetLine(static_cast<std::size_t>(index),
                     MemberLine(peer.UserName.view(), TKeyMark::Mismatch));
    return;
  }
  if (frame.Verdict() != TVoiceVerdict::kAccepted) return;

  const Millis now = c_.runtime.now();
  auto* voice = dynamic_cast<PeerVoice*>(peer.Voice.get());
  // A copy the network made of a datagram already taken is not played a second time.
  if (voice != nullptr && voice->IsCopy(frame.Gsm(), now)) return;
  peer.Port = from.port;
  peer.PortSpread = 0;
  // LastVoice is only updated at the end, so here it still holds the previous datagram: after 600
  // ms of silence, more than the 500 ms gap, the player restarts.
  if (voice != nullptr && now - peer.LastVoice > kVoiceRestartGap) voice->Restart();
  if (radio_ != nullptr &&
      VoiceKeysRadio(c_.sys.RadioLinkActive, c_.sys.RadioLinkChannel, c_.channels.Current)) {
    radio_->KeyRadio();
  }
  if (voice != nullptr) {
    if (audio_.CS_Play.AudioSource() != &voice->Player)
      audio_.CS_Play.SetAudioSource(&voice->Player);
    voice->Convert(frame.Gsm());
  }
  peer.LastVoice = now;
}

void VoiceReceiver::RXTriggerTimer() {
  audio_.RXTrigger.SetEnabled(false);
  c_.views.leds.Set("RXLED", false);
}

}  // namespace corvane
