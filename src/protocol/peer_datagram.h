#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "protocol/datagram_type.h"
#include "protocol/short_string.h"

namespace corvane {

// The peer layout of the 208-byte datagram: everything between the peer sockets of two
// clients, and the probe to and from the server's probe port.
struct TPeerDatagram {
  TDatagramType Type = TDatagramType::dgRegister;
  std::int32_t Channel = 0;
  ShortString<12> ClientID{};
  bool Encrypted = false;  // Payload or CheckPhrase is enciphered with the channel cipher
  ShortString<15> CheckPhrase{};
  std::int32_t PeerPort = 0;
  std::int32_t VoiceLength = 0;
  std::int32_t PayloadLength = 0;
  std::array<std::uint8_t, kMaxPayloadLength> Payload{};

  // The first PayloadLength bytes of Payload, the length held to the field's room.
  std::span<const std::uint8_t> PayloadBytes() const {
    const auto length = std::clamp<std::int32_t>(PayloadLength, 0, kMaxPayloadLength);
    return std::span(Payload).first(static_cast<std::size_t>(length));
  }

  friend bool operator==(const TPeerDatagram&, const TPeerDatagram&) = default;
};

// Lays the fields out zero-filled at their offsets. No allocation.
TDatagram EncodePeerDatagram(const TPeerDatagram& datagram);

// Reads every field of the layout, with the text clipping rule; the type byte and the
// length fields are taken as they are. The receive rules are in receive.h.
TPeerDatagram DecodePeerDatagram(std::span<const std::uint8_t, kDatagramSize> bytes);

}  // namespace corvane
