#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "audio/wave_format.h"
#include "platform/runtime/runtime.h"

namespace corvane {

// The voice format: 16-bit mono PCM at 22050 Hz, captured and played in 1280-byte buffers
// (640 samples, 29.0 ms), and GSM 06.10 in two 65-byte blocks (130 bytes) per buffer.
inline TdeWaveFormat MicrophoneFormat() {
  return TdeWaveFormat::Pcm(1, 22050, 16);
}
inline TdeWaveFormat VoiceGsmFormat() {
  return TdeWaveFormat::Gsm610(22050);
}

inline constexpr std::uint32_t kVoiceBufferSize = 1280;
inline constexpr std::uint8_t kMicrophoneBufferCount = 32;
inline constexpr std::uint8_t kPlayerPreroll = 15;

inline constexpr Millis kTransmitPeriod{1000};     // TXTrigger
inline constexpr Millis kReceiveIndication{1000};  // RXTrigger
inline constexpr Millis kTalkReleaseTick{250};     // ManualTrans
// Silence from a peer longer than this starts a new pre-roll of its player.
inline constexpr Millis kVoiceRestartGap{500};
// A peer heard from within this many whole seconds is sent voice.
inline constexpr std::int64_t kLivePeerSeconds = 30;
// VoxThreshold = VoxFloor + this.
inline constexpr std::int32_t kVoxMargin = 3000;

// Called with each decoded 1280-byte block of a peer's voice and that peer's ClientID, right
// after the block was queued to the peer's player. The span is valid during the call only.
using DecodedVoiceHandler =
    std::function<void(std::string_view client_id, std::span<const std::uint8_t> pcm)>;

// Whether the players hold an adaptive pre-roll (the LowLatency setting) instead of 15 blocks.
using LowLatencySwitch = std::function<bool()>;

}  // namespace corvane
