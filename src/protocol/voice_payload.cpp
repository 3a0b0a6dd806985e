/*
 * Builds and reads the voice payload of a dgVoice: a three-byte marker followed by the GSM bytes.
 * On an enciphered channel the marker and GSM bytes are enciphered as one buffer. MakeVoice
 * assembles the plain bytes in a stack array, then either enciphers them into Payload or copies
 * them. ReadVoicePayload reverses this and classifies the result as accepted, key mismatch or
 * dropped. Accepted bytes are copied into the fixed array of a TVoiceFrame.
 */
#include "protocol/voice_payload.h"

#include <algorithm>

namespace corvane {

namespace {

constexpr std::size_t kMarkerSize = kVoiceMarker.size();
constexpr std::size_t kCipherBlock = 8;

}  // namespace

TVoiceFrame::TVoiceFrame(std::span<const std::uint8_t> gsm)
    : verdict_(TVoiceVerdict::kAccepted), size_(std::min(gsm.size(), gsm_.size())) {
  std::copy_n(gsm.begin(), size_, gsm_.begin());
}

std::optional<TDatagram> MakeVoice(const TVoiceSender& sender, std::span<const std::uint8_t> gsm,
                                   const TLbDES& cipher) {
  // At the upper limit, 130 GSM bytes plus the 3-byte marker give 133 plain bytes, the largest
  // buffer the `plain` array holds.
  if (gsm.empty() || gsm.size() > kMaxGsmBytes) return std::nullopt;
  TPeerDatagram d;
  d.Type = TDatagramType::dgVoice;
  d.Channel = sender.Channel;
  d.ClientID = sender.ClientID;
  d.Encrypted = sender.Encrypted;
  d.PeerPort = sender.PeerPort;
  d.VoiceLength = static_cast<std::int32_t>(gsm.size());

  std::array<std::uint8_t, kMarkerSize + kMaxGsmBytes> plain{};
  std::ranges::copy(kVoiceMarker, plain.begin());
  std::ranges::copy(gsm, plain.begin() + kMarkerSize);
  // Only the filled prefix is passed on, so the zeros after the GSM bytes are neither enciphered
  // nor sent.
  const auto plain_bytes = std::span(plain).first(kMarkerSize + gsm.size());
  if (sender.Encrypted) {
    d.PayloadLength = static_cast<std::int32_t>(cipher.EncipherBuffer(plain_bytes, d.Payload));
  } else {
    std::ranges::copy(plain_bytes, d.Payload.begin());
    d.PayloadLength = static_cast<std::int32_t>(plain_bytes.size());
  }
  return EncodePeerDatagram(d);
}

TVoiceFrame ReadVoicePayload(const TPeerDatagram& d, const TLbDES& cipher) {
  if (d.Type != TDatagramType::dgVoice || d.VoiceLength < 0 || d.VoiceLength > kMaxVoiceLength) {
    return TVoiceFrame(TVoiceVerdict::kDropped);
  }
  const auto voice_length = static_cast<std::size_t>(d.VoiceLength);
  if (!d.Encrypted) {
    // Plain payloads skip the marker bytes without checking them. VoiceLength was bounded by the
    // check at the top of this function.
    return TVoiceFrame(std::span(d.Payload).subspan(kMarkerSize, voice_length));
  }

  // Anything shorter than one 8-byte block cannot be deciphered. Anything longer than 136 bytes
  // would not fit the `plain` array.
  if (d.PayloadLength < static_cast<std::int32_t>(kCipherBlock) ||
      d.PayloadLength > kMaxEncipheredVoicePayload) {
    return TVoiceFrame(TVoiceVerdict::kDropped);
  }
  std::array<std::uint8_t, kMaxEncipheredVoicePayload> plain{};
  std::size_t plain_size = 0;
  try {
    plain_size = cipher.DecipherBuffer(d.PayloadBytes(), plain);
  } catch (const ECipherException&) {
    return TVoiceFrame(TVoiceVerdict::kDropped);
  }
  // A deciphered buffer shorter than the marker is treated the same as a wrong marker.
  if (plain_size < kMarkerSize ||
      !std::equal(kVoiceMarker.begin(), kVoiceMarker.end(), plain.begin())) {
    return TVoiceFrame(TVoiceVerdict::kKeyMismatch);
  }
  // A sender built to this protocol always has VoiceLength = plain size - 3; more would
  // hand the decoder bytes that were never deciphered voice.
  if (voice_length > plain_size - kMarkerSize) return TVoiceFrame(TVoiceVerdict::kDropped);
  return TVoiceFrame(std::span(plain).subspan(kMarkerSize, voice_length));
}

}  // namespace corvane
