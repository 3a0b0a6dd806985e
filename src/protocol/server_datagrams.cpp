/*
 * Builds the server's replies. Each control reply starts from ToClient, which sets the type and
 * the protocol version. It then fills only the fields that reply carries and is encoded in the
 * control layout. The probe reply uses the peer layout and carries only the port. Fields that are
 * not set keep their default values.
 */
#include "protocol/server_datagrams.h"

#include "protocol/control_datagram.h"
#include "protocol/peer_datagram.h"

namespace corvane {

namespace {

// Every control reply is built here, so each one carries kProtocolVersion.
TControlDatagram ToClient(TDatagramType type) {
  TControlDatagram d;
  d.Type = type;
  d.Version = kProtocolVersion;
  return d;
}

}  // namespace

TDatagram MakeRegisterReply(std::string_view public_address) {
  TControlDatagram d = ToClient(TDatagramType::dgRegister);
  d.PublicAddress = public_address;
  return EncodeControlDatagram(d);
}

TDatagram MakeChannelNameReply(const TChannelEntry& entry) {
  TControlDatagram d = ToClient(TDatagramType::dgChannelName);
  d.Entry.Number = entry.Number;
  d.Entry.State = entry.State;
  d.Entry.Name = entry.Name;
  return EncodeControlDatagram(d);
}

// Carries the same fields as the channel name reply, plus Entry.Code.
TDatagram MakePrivateChannelReply(const TChannelEntry& entry) {
  TControlDatagram d = ToClient(TDatagramType::dgPrivateChannel);
  d.Entry.Number = entry.Number;
  d.Entry.State = entry.State;
  d.Entry.Name = entry.Name;
  d.Entry.Code = entry.Code;
  return EncodeControlDatagram(d);
}

TDatagram MakeWrongVersion() {
  return EncodeControlDatagram(ToClient(TDatagramType::dgWrongVersion));
}

TDatagram MakeProbeReply(std::int32_t public_peer_port) {
  TPeerDatagram d;
  d.Type = TDatagramType::dgProbe;
  d.PeerPort = public_peer_port;
  return EncodePeerDatagram(d);
}

}  // namespace corvane
