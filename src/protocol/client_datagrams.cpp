/*
 * Builds each datagram a client sends by filling a control or peer layout struct and passing it to
 * the matching encoder. Requests to the server start from ToServer, which stamps the type and
 * protocol version; peer requests start from ToPeer, which stamps the type and the sender's client
 * id. Fields a request does not set keep their defaults and go out as the encoder writes them.
 */
#include "protocol/client_datagrams.h"

#include <algorithm>

#include "protocol/check_phrase.h"
#include "protocol/control_datagram.h"
#include "protocol/peer_datagram.h"

namespace corvane {

namespace {

// Blanks at bytes 60 to 204 of a dgAlive; the last three bytes of the record stay zero.
constexpr std::size_t kAliveBlanks = 145;

// Every request in the control layout goes through here, so each carries kProtocolVersion.
TControlDatagram ToServer(TDatagramType type) {
  TControlDatagram d;
  d.Type = type;
  d.Version = kProtocolVersion;
  return d;
}

// The peer layout has no version field; type and client id are all these requests share.
TPeerDatagram ToPeer(TDatagramType type, std::string_view client_id) {
  TPeerDatagram d;
  d.Type = type;
  d.ClientID = client_id;
  return d;
}

}  // namespace

TDatagram MakeRegisterRequest(std::string_view lan_address) {
  TControlDatagram d = ToServer(TDatagramType::dgRegister);
  d.LanAddress = lan_address;
  return EncodeControlDatagram(d);
}

TDatagram MakeAnnounce(const TClientDescription& client) {
  TControlDatagram d = ToServer(TDatagramType::dgAnnounce);
  d.Channel = client.Channel;
  d.ClientID = client.ClientID;
  d.UserName = client.UserName;
  d.LanAddress = client.LanAddress;
  d.PublicAddress = client.PublicAddress;
  d.PeerPort = client.PeerPort;
  d.PortSpread = client.PortSpread;
  d.EncryptedMode = client.EncryptedMode;
  return EncodeControlDatagram(d);
}

TDatagram MakeLogoff(std::string_view client_id) {
  TControlDatagram d = ToServer(TDatagramType::dgLeave);
  d.ClientID = client_id;
  return EncodeControlDatagram(d);
}

TDatagram MakeChannelNameRequest(std::string_view lan_address, std::int32_t channel) {
  TControlDatagram d = ToServer(TDatagramType::dgChannelName);
  d.LanAddress = lan_address;
  // Only Number of the entry is set; the rest of its 80-byte field goes out at defaults.
  d.Entry.Number = channel;
  return EncodeControlDatagram(d);
}

TDatagram MakePrivateChannelRequest(std::string_view lan_address, std::string_view code) {
  TControlDatagram d = ToServer(TDatagramType::dgPrivateChannel);
  d.LanAddress = lan_address;
  d.Entry.Code = code;
  return EncodeControlDatagram(d);
}

TDatagram MakePeerLeave(std::string_view client_id) {
  // Same type value as the logoff, but in the peer layout, so it carries no version.
  return EncodePeerDatagram(ToPeer(TDatagramType::dgLeave, client_id));
}

TDatagram MakeAlive(std::string_view client_id, bool encrypted, const TLbDES& cipher) {
  TPeerDatagram d = ToPeer(TDatagramType::dgAlive, client_id);
  d.Encrypted = encrypted;
  // On a plain channel MakeCheckPhrase returns the check text itself and the cipher goes unused.
  d.CheckPhrase = MakeCheckPhrase(encrypted, cipher);
  // PayloadLength stays 0, so a receiver using PayloadBytes sees an empty payload despite the
  // blanks.
  std::fill_n(d.Payload.begin(), kAliveBlanks, std::uint8_t{' '});
  return EncodePeerDatagram(d);
}

// No client id or channel: only the type byte is set, so the rest encodes at defaults.
TDatagram MakeProbeRequest() {
  TPeerDatagram d;
  d.Type = TDatagramType::dgProbe;
  return EncodePeerDatagram(d);
}

std::optional<TDatagram> MakeText(std::string_view client_id, std::string_view cipher_text) {
  // Checked before the copy because Payload holds exactly kMaxPayloadLength bytes: 148 fits, 149
  // gives nullopt.
  if (cipher_text.size() > static_cast<std::size_t>(kMaxPayloadLength)) return std::nullopt;
  TPeerDatagram d = ToPeer(TDatagramType::dgText, client_id);
  // The size is at most 148 after the check, so it fits the int32 field.
  d.PayloadLength = static_cast<std::int32_t>(cipher_text.size());
  // Payload bytes past the text stay zero from its default initializer.
  std::ranges::copy(cipher_text, d.Payload.begin());
  return EncodePeerDatagram(d);
}

TDatagram MakeProfileRequest(std::string_view client_id, std::int32_t channel, bool encrypted,
                             std::int32_t peer_port) {
  TPeerDatagram d = ToPeer(TDatagramType::dgProfileRequest, client_id);
  d.Channel = channel;
  d.Encrypted = encrypted;
  d.PeerPort = peer_port;
  return EncodePeerDatagram(d);
}

}  // namespace corvane
