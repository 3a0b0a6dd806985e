#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <variant>

#include "protocol/control_datagram.h"
#include "protocol/peer_datagram.h"
#include "protocol/profile_datagram.h"

namespace corvane {

// What a socket does with a received datagram: dispatch by exact size, then by type byte.
// An empty result means the datagram changes nothing: a size or type the socket does not
// act on (the three-byte "ACK" opener included), or a void datagram whose length field is
// negative or reaches beyond the record. None of these readers reads outside `bytes`.

// A client's control socket: 208 bytes of type dgRegister, dgAnnounce, dgChannelName,
// dgPrivateChannel or dgWrongVersion (the server's answers).
std::optional<TControlDatagram> ReadControlSocket(std::span<const std::uint8_t> bytes);

// A client's peer socket: 20232 bytes as a profile, 208 bytes of type dgLeave, dgVoice,
// dgAlive, dgText, dgProbe or dgProfileRequest. A dgVoice is void when VoiceLength lies
// outside 0..145 or PayloadLength outside 0..148; a dgText when PayloadLength does; a
// profile when PhotoSize lies outside 0..20000.
using TPeerSocketDatagram = std::variant<TPeerDatagram, TProfileDatagram>;
std::optional<TPeerSocketDatagram> ReadPeerSocket(std::span<const std::uint8_t> bytes);

// The server's control port: 208 bytes of type dgRegister, dgAnnounce, dgLeave (log-off),
// dgChannelName or dgPrivateChannel (the clients' requests).
std::optional<TControlDatagram> ReadServerControlPort(std::span<const std::uint8_t> bytes);

// The server's probe port: true for a 208-byte dgProbe.
bool IsProbeRequest(std::span<const std::uint8_t> bytes);

}  // namespace corvane
