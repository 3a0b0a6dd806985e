#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "features/lb_des.h"
#include "protocol/datagram_type.h"
#include "protocol/peer_datagram.h"
#include "protocol/short_string.h"

namespace corvane {

// The voice payload at offset 60 of a dgVoice: the marker "KZW", then n GSM 6.10 bytes;
// on an enciphered channel the whole n + 3 bytes as one cipher buffer. Neither side
// allocates.
inline constexpr std::array<std::uint8_t, 3> kVoiceMarker = {'K', 'Z', 'W'};
inline constexpr std::size_t kMaxGsmBytes = 130;                 // two 65-byte GSM blocks
inline constexpr std::int32_t kMaxEncipheredVoicePayload = 136;  // cipher length of 133 bytes

// What a dgVoice says about its sender besides the voice.
struct TVoiceSender {
  std::int32_t Channel = 0;
  ShortString<12> ClientID{};
  std::int32_t PeerPort = 0;  // the sender's public peer port
  bool Encrypted = false;     // the sender's channel is enciphered
};

// The dgVoice for n = gsm.size() GSM bytes, enciphered with `cipher` when sender.Encrypted
// is set (the cipher is not touched otherwise). Empty for n = 0 or n above 130.
std::optional<TDatagram> MakeVoice(const TVoiceSender& sender, std::span<const std::uint8_t> gsm,
                                   const TLbDES& cipher);

enum class TVoiceVerdict {
  kAccepted,     // Gsm() holds the bytes for the decoder
  kKeyMismatch,  // enciphered, but the deciphered marker is wrong: the peer has another key
  kDropped,      // unusable for any other reason; nothing about the peer is learned
};

class TVoiceFrame {
 public:
  TVoiceFrame() = default;
  explicit TVoiceFrame(TVoiceVerdict verdict) : verdict_(verdict) {}
  explicit TVoiceFrame(std::span<const std::uint8_t> gsm);  // accepted

  TVoiceVerdict Verdict() const { return verdict_; }
  std::span<const std::uint8_t> Gsm() const { return std::span(gsm_).first(size_); }

 private:
  TVoiceVerdict verdict_ = TVoiceVerdict::kDropped;
  std::array<std::uint8_t, kMaxVoiceLength> gsm_{};
  std::size_t size_ = 0;
};

// Takes the GSM bytes out of a received dgVoice (as ReadPeerSocket returns it). Plain: the
// VoiceLength bytes after the marker position, the marker not looked at. Enciphered: a
// PayloadLength above 136 or below one cipher block is dropped; the payload is deciphered
// with the receiver's `cipher`; a wrong marker is kKeyMismatch; VoiceLength bytes must lie
// within the deciphered bytes, else the datagram is dropped.
TVoiceFrame ReadVoicePayload(const TPeerDatagram& datagram, const TLbDES& cipher);

}  // namespace corvane
