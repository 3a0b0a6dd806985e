#include "voice/peer_voice.h"

#include <array>
#include <utility>

namespace corvane {
namespace {

// How often a pre-rolling player checks whether its peer has fallen silent.
constexpr Millis kPrerollCheckInterval{100};
// A silent buffer: pads a pre-roll to its end, and keeps a cushion behind audio still playing.
constexpr std::array<std::uint8_t, kVoiceBufferSize> kSilentBuffer{};

}  // namespace

PeerVoice::PeerVoice(Runtime& runtime, WaveDevices& devices, const TClient& peer,
                     const DecodedVoiceHandler& decoded, LowLatencySwitch low_latency)
    : Player(devices),
      runtime_(runtime),
      peer_(peer),
      decoded_(decoded),
      low_latency_(std::move(low_latency)),
      preroll_check_(runtime, kPrerollCheckInterval, false) {
  Decoder.SetFormatIn(VoiceGsmFormat());
  Decoder.SetFormatOut(MicrophoneFormat());
  Decoder.SetRequestRealTime(true);
  Decoder.SetSet8087FPUFlag(true);
  Decoder.SetOnAudioConverted(
      [this](TdeAudioConvertor&, const std::uint8_t* data, std::size_t size, bool&) {
        if (decoded_) decoded_(peer_.ClientID.view(), std::span(data, size));
      });
  Decoder.Open();

  Player.SetAudioSource(&Decoder);
  Player.SetAutoOpen(true);
  Player.SetBufferCount(Preroll());
  Player.SetFormat(MicrophoneFormat());
  Player.SetMaximumBuffers(0);
  try {
    Player.Open();
  } catch (...) {
    // No output stream now: the chain stays, and the next restart tries the device again.
  }
  preroll_check_.OnTimer = [this] { CheckPreroll(); };
}

PeerVoice::~PeerVoice() {
  preroll_check_.SetEnabled(false);
}

std::uint8_t PeerVoice::Preroll() const {
  return LowLatency() ? jitter_.Preroll() : kPlayerPreroll;
}

void PeerVoice::Restart() {
  if (Player.Active() && Player.PendingCount() > 0) {
    // A short burst still held in the pre-roll (the silence check has not come round yet)
    // is played out now, not dropped by the restart.
    preroll_check_.SetEnabled(false);
    FlushPreroll();
  }
  const bool still_playing = flushed_ && Player.Active() && Player.QueuedCount() > 0;
  flushed_ = false;
  const std::uint8_t preroll = Preroll();
  if (still_playing) {
    // The short burst played out early is still being heard: keep it and give the new burst
    // the cushion of a full pre-roll in silence behind it.
    for (std::uint32_t queued = Player.QueuedCount(); queued < preroll; ++queued) {
      Player.Play(kSilentBuffer.data(), kSilentBuffer.size());
    }
    return;
  }
  // The pre-roll shrinks here, in a pause, and nowhere else.
  Player.SetBufferCount(preroll);
  Player.Close();
  Player.Open();
}

void PeerVoice::Convert(std::span<const std::uint8_t> gsm) {
  // The peer's LastVoice is still that of the datagram before this one.
  const Millis now = runtime_.now();
  jitter_.Arrived(now, now - peer_.LastVoice > kVoiceRestartGap);
  Decoder.Convert(gsm.data(), gsm.size());
  if (Player.PendingCount() > 0 && !preroll_check_.Enabled()) preroll_check_.SetEnabled(true);
}

void PeerVoice::CheckPreroll() {
  if (!Player.Active() || Player.PendingCount() == 0) {
    preroll_check_.SetEnabled(false);
    return;
  }
  if (runtime_.now() - peer_.LastVoice > kVoiceRestartGap) {
    preroll_check_.SetEnabled(false);
    FlushPreroll();
  }
}

void PeerVoice::FlushPreroll() {
  // Each pad counts as one pre-roll block; the one after the last writes everything held,
  // so the burst and its silence make one full cushion.
  const int pads = Player.PrerollLeft() + 1;
  for (int i = 0; i < pads; ++i) Player.Play(kSilentBuffer.data(), kSilentBuffer.size());
  flushed_ = true;
}

std::unique_ptr<PeerVoiceChain> PeerVoiceFactory::MakeVoiceChain(const TClient& peer) {
  try {
    return std::make_unique<PeerVoice>(runtime_, devices_, peer, decoded_, low_latency_);
  } catch (...) {
    // No decoder for this peer (the codec is missing): its voice is not played.
    return nullptr;
  }
}

}  // namespace corvane
