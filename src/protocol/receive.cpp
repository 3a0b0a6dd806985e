/*
 * Sorts received bytes for each socket in three steps: exact size first, then the type byte
 * against the types that socket acts on, then decoding and the length checks for types that carry
 * length fields. Each reader returns empty instead of a partial result, so callers see only
 * datagrams that passed every check. ReadControl serves both control readers. Only the peer reader
 * also accepts the profile size.
 */
#include "protocol/receive.h"

#include <initializer_list>

namespace corvane {

namespace {

// A linear scan is enough here, because the lists hold at most six types.
bool IsOneOf(TDatagramType type, std::initializer_list<TDatagramType> acted_on) {
  for (const TDatagramType t : acted_on) {
    if (t == type) return true;
  }
  return false;
}

// Both ends are inclusive. For example, with room 148, both 0 and 148 fit, while -1 and 149 do
// not.
bool LengthFits(std::int32_t length, std::int32_t room) {
  return length >= 0 && length <= room;
}

// Void rules for the length fields, applied to the types that carry them.
bool PeerLengthsFit(const TPeerDatagram& d) {
  switch (d.Type) {
    case TDatagramType::dgVoice:
      return LengthFits(d.VoiceLength, kMaxVoiceLength) &&
             LengthFits(d.PayloadLength, kMaxPayloadLength);
    case TDatagramType::dgText:
      return LengthFits(d.PayloadLength, kMaxPayloadLength);
    // The other types carry no length field that is checked here, so they pass as decoded.
    default:
      return true;
  }
}

std::optional<TControlDatagram> ReadControl(std::span<const std::uint8_t> bytes,
                                            std::initializer_list<TDatagramType> acted_on) {
  if (bytes.size() != kDatagramSize) return std::nullopt;
  // A byte value that names no known type simply matches nothing in the list and is ignored.
  const auto type = static_cast<TDatagramType>(bytes[0]);
  if (!IsOneOf(type, acted_on)) return std::nullopt;
  return DecodeControlDatagram(bytes.first<kDatagramSize>());
}

}  // namespace

std::optional<TControlDatagram> ReadControlSocket(std::span<const std::uint8_t> bytes) {
  using enum TDatagramType;
  return ReadControl(bytes,
                     {dgRegister, dgAnnounce, dgChannelName, dgPrivateChannel, dgWrongVersion});
}

std::optional<TControlDatagram> ReadServerControlPort(std::span<const std::uint8_t> bytes) {
  using enum TDatagramType;
  return ReadControl(bytes, {dgRegister, dgAnnounce, dgLeave, dgChannelName, dgPrivateChannel});
}

std::optional<TPeerSocketDatagram> ReadPeerSocket(std::span<const std::uint8_t> bytes) {
  using enum TDatagramType;
  // A profile has no type byte and is told apart only by its size, so this test must come before
  // the 208-byte path.
  if (bytes.size() == kProfileDatagramSize) {
    auto profile = DecodeProfileDatagram(bytes.first<kProfileDatagramSize>());
    if (!profile) return std::nullopt;
    return TPeerSocketDatagram(std::move(*profile));
  }
  if (bytes.size() != kDatagramSize) return std::nullopt;
  const auto type = static_cast<TDatagramType>(bytes[0]);
  if (!IsOneOf(type, {dgLeave, dgVoice, dgAlive, dgText, dgProbe, dgProfileRequest})) {
    return std::nullopt;
  }
  TPeerDatagram datagram = DecodePeerDatagram(bytes.first<kDatagramSize>());
  // The void rules look at the decoded length fields, so decoding comes first. A void datagram
  // yields nothing at all, not a datagram with clipped lengths.
  if (!PeerLengthsFit(datagram)) return std::nullopt;
  return TPeerSocketDatagram(std::in_place_type<TPeerDatagram>, datagram);
}

// This looks only at the size and the type byte; nothing is decoded.
bool IsProbeRequest(std::span<const std::uint8_t> bytes) {
  return bytes.size() == kDatagramSize &&
         static_cast<TDatagramType>(bytes[0]) == TDatagramType::dgProbe;
}

}  // namespace corvane
