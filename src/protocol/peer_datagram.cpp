/*
 * Maps TPeerDatagram fields to and from fixed offsets of the 208-byte record: little-endian
 * integers, one-byte flags, texts in fields one byte wider than their capacity, and the payload
 * running from offset 60 to the end.
 */
#include "protocol/peer_datagram.h"

#include "protocol/le_bytes.h"

namespace corvane {

// Offsets: Type 0, unused 1..3, Channel 4, ClientID 8, Encrypted 21, CheckPhrase 22,
// unused 38..47, PeerPort 48, VoiceLength 52, PayloadLength 56, Payload 60..207.

TDatagram EncodePeerDatagram(const TPeerDatagram& d) {
  TDatagram bytes{};
  std::span<std::uint8_t, kDatagramSize> out(bytes);
  out[0] = static_cast<std::uint8_t>(d.Type);
  WriteInt32Le(d.Channel, out.subspan<4, 4>());
  d.ClientID.WriteTo(out.subspan<8, 13>());
  out[21] = FlagByte(d.Encrypted);
  d.CheckPhrase.WriteTo(out.subspan<22, 16>());
  WriteInt32Le(d.PeerPort, out.subspan<48, 4>());
  WriteInt32Le(d.VoiceLength, out.subspan<52, 4>());
  WriteInt32Le(d.PayloadLength, out.subspan<56, 4>());
  // Copies all 148 Payload bytes, not just PayloadLength of them, so bytes past the length go out
  // as they are.
  std::ranges::copy(d.Payload, out.subspan<60, kMaxPayloadLength>().begin());
  return bytes;
}

TPeerDatagram DecodePeerDatagram(std::span<const std::uint8_t, kDatagramSize> in) {
  TPeerDatagram d;
  d.Type = static_cast<TDatagramType>(in[0]);
  d.Channel = ReadInt32Le(in.subspan<4, 4>());
  d.ClientID = ShortString<12>::ReadFrom(in.subspan<8, 13>());
  d.Encrypted = ReadFlag(in[21]);
  d.CheckPhrase = ShortString<15>::ReadFrom(in.subspan<22, 16>());
  d.PeerPort = ReadInt32Le(in.subspan<48, 4>());
  d.VoiceLength = ReadInt32Le(in.subspan<52, 4>());
  // Taken as it is, even negative or above 148; PayloadBytes clamps it on use, so 200 yields 148
  // bytes.
  d.PayloadLength = ReadInt32Le(in.subspan<56, 4>());
  // 60 plus 148 is 208, so the payload ends exactly at the record's last byte.
  std::ranges::copy(in.subspan<60, kMaxPayloadLength>(), d.Payload.begin());
  return d;
}

}  // namespace corvane
