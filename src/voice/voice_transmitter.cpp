/*
 * Drives the transmit side. Each captured buffer goes to MICAudioRecorded, which asks ToBeSent at
 * CS_MIC's level. A buffer to be sent marks Transmitting, enables TXTrigger, lights TXLED and goes
 * to AC_MIC, whose output SendVoice turns into one dgVoice for each live peer on the channel.
 * TXTrigger's tick clears Transmitting and TXLED. A talk press sets TalkHeld at once, but the
 * release takes effect only at ManualTrans's tick.
 */
#include "voice/voice_transmitter.h"

#include <utility>

#include "protocol/voice_payload.h"
#include "voice/voice_constants.h"

namespace corvane {

VoiceTransmitter::VoiceTransmitter(SessionContext& context, TTimer& manual_trans,
                                   std::function<void(std::string)> show_status)
    : c_(context),
      audio_(context.audio),
      manual_trans_(manual_trans),
      show_status_(std::move(show_status)) {
  if (audio_.MIC) {
    audio_.MIC->OnAudioRecorded = [this](TdeAudioComponent&, const std::uint8_t* data,
                                         std::size_t size) { MICAudioRecorded(data, size); };
  }
  audio_.AC_MIC.SetOnAudioConverted([this](TdeAudioConvertor&, const std::uint8_t* data,
                                           std::size_t size,
                                           bool&) { SendVoice(std::span(data, size)); });
  audio_.TXTrigger.OnTimer = [this] { TXTriggerTimer(); };
}

VoiceTransmitter::~VoiceTransmitter() {
  // Handlers are cleared so later device or timer events cannot reach the destroyed transmitter.
  if (audio_.MIC) audio_.MIC->OnAudioRecorded = nullptr;
  audio_.AC_MIC.SetOnAudioConverted(nullptr);
  audio_.TXTrigger.OnTimer = nullptr;
}

void VoiceTransmitter::MICAudioRecorded(const std::uint8_t* data, std::size_t size) {
  const bool send = ToBeSent(audio_.CS_MIC.LeftLevel());
  // The microphone's display shows the capture tap only while its buffers are sent.
  c_.views.mic_scope.Set(send);
  if (send) Transmit(data, size);
}

bool VoiceTransmitter::ToBeSent(std::int32_t level) {
  if (c_.sys.VoxMode == 1) {
    // The floor only falls, to the quietest level seen, and the threshold sits kVoxMargin above
    // it: a floor of 200 gives 3200, so a level of 3500 is sent, and 1000 only while a transmit
    // period is open.
    if (level < audio_.VoxFloor) audio_.VoxFloor = level;
    audio_.VoxThreshold = audio_.VoxFloor + kVoxMargin;
    return level > audio_.VoxThreshold || audio_.Transmitting;
  }
  // Without VOX a buffer is sent only while TalkHeld is set.
  return c_.sys.TalkHeld != 0;
}

void VoiceTransmitter::Transmit(const std::uint8_t* data, std::size_t size) {
  audio_.Transmitting = true;
  audio_.TXTrigger.SetEnabled(true);
  c_.views.leds.Set("TXLED", true);
  audio_.OpenEncoder();
  audio_.AC_MIC.Convert(data, size);
}

int VoiceTransmitter::SendVoice(std::span<const std::uint8_t> gsm) {
  std::lock_guard guard(c_.lock);
  // More than kMaxGsmBytes sends nothing and reports zero peers.
  if (gsm.size() > kMaxGsmBytes) return 0;
  const TVoiceSender sender{.Channel = c_.channels.Current,
                            .ClientID = c_.sys.ClientID,
                            .PeerPort = c_.sys.PeerPort,
                            .Encrypted = c_.channels.EncryptedMode};
  const std::optional<TDatagram> datagram = MakeVoice(sender, gsm, audio_.LbDES);
  if (!datagram) return 0;
  const Millis now = c_.runtime.now();
  int sent = 0;
  for (std::size_t i = 0; i < c_.peers.Count(); ++i) {
    const TClient& peer = c_.peers.At(i);
    if (peer.Channel != c_.channels.Current) continue;
    // Peers not seen for more than kLivePeerSeconds whole seconds get no voice.
    if (WholeSecondsSince(peer.LastSeen, now) > kLivePeerSeconds) continue;
    // Each peer on its own: one that cannot be reached costs only its own copy.
    try {
      if (c_.SendToPeer(*datagram, PeerDestination(peer, c_.sys.PublicAddress.view()), peer.Port)) {
        ++sent;
      }
    } catch (...) {
    }
  }
  return sent;
}

void VoiceTransmitter::TXTriggerTimer() {
  audio_.Transmitting = false;
  audio_.TXTrigger.SetEnabled(false);
  c_.views.leds.Set("TXLED", false);
}

void VoiceTransmitter::BtnTalkMouseDown() {
  // Stopping ManualTrans keeps a tick left over from the last release from clearing TalkHeld
  // during this press; the release restarts it, and its next tick ends the talk.
  manual_trans_.SetEnabled(false);
  c_.views.leds.Set("TalkLed", true);
  c_.services.sounds.PlaySound(TSound::Click);
  c_.sys.TalkHeld = 1;
}

void VoiceTransmitter::BtnTalkMouseUp() {
  manual_trans_.SetEnabled(true);
}

void VoiceTransmitter::ManualTransTimer() {
  // Repeats every tick until the next press disables it.
  c_.views.leds.Set("TalkLed", false);
  c_.sys.TalkHeld = 0;
}

void VoiceTransmitter::BtnVOXClick() {
  c_.services.sounds.PlaySound(TSound::Click);
  c_.views.leds.Set("VOXLed", !c_.views.leds.Lit("VOXLed"));
  c_.sys.VoxMode = static_cast<std::uint8_t>(1 - c_.sys.VoxMode);
  if (show_status_) show_status_(c_.sys.VoxMode == 1 ? "VOX is On" : "VOX is Off");
}

void VoiceTransmitter::BtnMuteClick() {
  c_.services.sounds.PlaySound(TSound::Click);
  // The mute state is read from the LED alone: lit means muted.
  const bool muted = !c_.views.leds.Lit("MuteLED");
  c_.views.leds.Set("MuteLED", muted);
  if (muted) {
    audio_.CloseMicrophone();
  } else {
    audio_.OpenMicrophone();
  }
}

}  // namespace corvane
