#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "features/lb_des.h"
#include "protocol/datagram_type.h"
#include "protocol/short_string.h"

namespace corvane {

// A client as a dgAnnounce describes it: the client's own announcement to the server, and
// the server's announcement of one client to the others.
struct TClientDescription {
  std::int32_t Channel = 0;
  ShortString<12> ClientID{};
  ShortString<15> UserName{};
  ShortString<15> LanAddress{};
  ShortString<15> PublicAddress{};  // empty before the registration reply
  std::int32_t PeerPort = 0;
  std::int32_t PortSpread = 0;  // a client announcing itself sends 0
  bool EncryptedMode = false;
};

// Datagrams a client sends. Control layout ones carry Version "1.3"; texts longer than
// their field are cut to it.

// Control socket to the server's control port.
TDatagram MakeRegisterRequest(std::string_view lan_address);
TDatagram MakeAnnounce(const TClientDescription& client);
TDatagram MakeLogoff(std::string_view client_id);  // dgLeave in the control layout
TDatagram MakeChannelNameRequest(std::string_view lan_address, std::int32_t channel);
// The code is cut to its first 10 characters.
TDatagram MakePrivateChannelRequest(std::string_view lan_address, std::string_view code);

// Peer socket.
TDatagram MakePeerLeave(std::string_view client_id);
// Bytes 60 to 204 are blanks. The check phrase is enciphered with `cipher` when
// `encrypted` is set.
TDatagram MakeAlive(std::string_view client_id, bool encrypted, const TLbDES& cipher);
TDatagram MakeProbeRequest();  // to the server's probe port
// `cipher_text` is the Base64 form of the enciphered line; empty when it exceeds the
// 148 bytes of payload room.
std::optional<TDatagram> MakeText(std::string_view client_id, std::string_view cipher_text);
TDatagram MakeProfileRequest(std::string_view client_id, std::int32_t channel, bool encrypted,
                             std::int32_t peer_port);

}  // namespace corvane
