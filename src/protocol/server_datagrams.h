#pragma once

#include <cstdint>
#include <string_view>

#include "protocol/channel_entry.h"
#include "protocol/datagram_type.h"

namespace corvane {

// Datagrams the server sends. Control layout ones carry Version "1.3". The server's
// announcement of one client to another is MakeAnnounce (client_datagrams.h) with that
// client's PortSpread.

// To a client's control socket.
TDatagram MakeRegisterReply(std::string_view public_address);
// Carries Entry.Number, Entry.State and Entry.Name.
TDatagram MakeChannelNameReply(const TChannelEntry& entry);
// Carries Entry.Number, Entry.State, Entry.Name and Entry.Code (the code as requested).
TDatagram MakePrivateChannelReply(const TChannelEntry& entry);
TDatagram MakeWrongVersion();

// From the probe port to a client's peer socket: the port the probe came from.
TDatagram MakeProbeReply(std::int32_t public_peer_port);

}  // namespace corvane
