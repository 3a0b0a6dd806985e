/*
 * Maps TControlDatagram fields to and from fixed offsets of the 208-byte record. Integers are
 * little-endian, flags take one byte, and each text goes into a field one byte wider than its
 * ShortString capacity. The channel entry is delegated to the channel entry codec at offset 105.
 */
#include "protocol/control_datagram.h"

#include "protocol/le_bytes.h"

namespace corvane {

// Offsets: Type 0, Version 1, Channel 8, reserved 12..28, ClientID 29, UserName 42,
// LanAddress 58, PublicAddress 74, unused 90..95, PeerPort 96, PortSpread 100,
// EncryptedMode 104, Entry 105..184, unused 185..207.

TDatagram EncodeControlDatagram(const TControlDatagram& d) {
  // Value-initialized to zero, so the reserved and unused ranges go out as zero bytes.
  TDatagram bytes{};
  // A fixed extent lets every subspan<Offset, Count> below be checked against the 208 bytes at
  // compile time.
  std::span<std::uint8_t, kDatagramSize> out(bytes);
  out[0] = static_cast<std::uint8_t>(d.Type);
  d.Version.WriteTo(out.subspan<1, 7>());
  WriteInt32Le(d.Channel, out.subspan<8, 4>());
  d.ClientID.WriteTo(out.subspan<29, 13>());
  d.UserName.WriteTo(out.subspan<42, 16>());
  d.LanAddress.WriteTo(out.subspan<58, 16>());
  d.PublicAddress.WriteTo(out.subspan<74, 16>());
  WriteInt32Le(d.PeerPort, out.subspan<96, 4>());
  WriteInt32Le(d.PortSpread, out.subspan<100, 4>());
  out[104] = FlagByte(d.EncryptedMode);
  // The entry fills 105 to 184, exactly kChannelEntrySize bytes.
  WriteChannelEntry(d.Entry, out.subspan<105, kChannelEntrySize>());
  return bytes;
}

TControlDatagram DecodeControlDatagram(std::span<const std::uint8_t, kDatagramSize> in) {
  TControlDatagram d;
  // Any byte becomes a type here, even 1, 3, 11 or values above 13; callers decide which types
  // count.
  d.Type = static_cast<TDatagramType>(in[0]);
  d.Version = ShortString<6>::ReadFrom(in.subspan<1, 7>());
  d.Channel = ReadInt32Le(in.subspan<8, 4>());
  d.ClientID = ShortString<12>::ReadFrom(in.subspan<29, 13>());
  d.UserName = ShortString<15>::ReadFrom(in.subspan<42, 16>());
  d.LanAddress = ShortString<15>::ReadFrom(in.subspan<58, 16>());
  d.PublicAddress = ShortString<15>::ReadFrom(in.subspan<74, 16>());
  d.PeerPort = ReadInt32Le(in.subspan<96, 4>());
  d.PortSpread = ReadInt32Le(in.subspan<100, 4>());
  d.EncryptedMode = ReadFlag(in[104]);
  // Entry's local fields come back at defaults, since ReadChannelEntry never reads them.
  d.Entry = ReadChannelEntry(in.subspan<105, kChannelEntrySize>());
  return d;
}

}  // namespace corvane
