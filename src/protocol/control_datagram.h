#pragma once

#include <cstdint>
#include <span>

#include "protocol/channel_entry.h"
#include "protocol/datagram_type.h"
#include "protocol/short_string.h"

namespace corvane {

// The control layout of the 208-byte datagram: everything between a client's control
// socket and the server's control port. Fields a type does not use stay at their zero
// defaults when sent and are ignored on receipt.
struct TControlDatagram {
  TDatagramType Type = TDatagramType::dgRegister;
  ShortString<6> Version{};
  std::int32_t Channel = 0;
  ShortString<12> ClientID{};
  ShortString<15> UserName{};
  ShortString<15> LanAddress{};
  ShortString<15> PublicAddress{};
  std::int32_t PeerPort = 0;
  std::int32_t PortSpread = 0;
  bool EncryptedMode = false;
  TChannelEntry Entry{};  // its local table state is never carried

  friend bool operator==(const TControlDatagram&, const TControlDatagram&) = default;
};

// Lays the fields out zero-filled at their offsets. No allocation.
TDatagram EncodeControlDatagram(const TControlDatagram& datagram);

// Reads every field of the layout, with the text clipping rule; the type byte is taken as
// it is. Dispatch rules (which types a socket acts on) are in receive.h.
TControlDatagram DecodeControlDatagram(std::span<const std::uint8_t, kDatagramSize> bytes);

}  // namespace corvane
