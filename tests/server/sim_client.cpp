/*
 * Plays a client against the simulated server using two sockets on one simulated host. The control
 * socket talks to the server's control port. The peer socket sends probes to the server's probe
 * port. Whatever arrives on each socket is kept as raw bytes until Clear. Received decodes the
 * control bytes anew on each call and filters them by type. Bytes that fail to decode stay in Raw
 * but never show up in Received.
 */
#include "server/sim_client.h"

#include <stdexcept>

#include "protocol/receive.h"

namespace corvane {

namespace {
constexpr const char* kServer = "server";
}

SimClient::SimClient(SimHost& host, std::string client_id, std::string user_name,
                     std::uint16_t control_port)
    : host_(host),
      id_(std::move(client_id)),
      user_name_(std::move(user_name)),
      control_(host.CreateUdpSocket()),
      peer_(host.CreateUdpSocket()) {
  // The control socket takes the given port. The peer socket binds port 0, so the system picks the
  // port that PeerPort reports.
  if (!control_->Bind("", control_port) || !peer_->Bind("", 0)) {
    throw std::runtime_error("cannot bind the sockets of " + id_);
  }
  // Both handlers ignore the sender, so datagrams from anyone are recorded.
  control_->SetReceiveHandler([this](std::span<const std::uint8_t> data, const Endpoint&) {
    raw_.emplace_back(data.begin(), data.end());
  });
  peer_->SetReceiveHandler([this](std::span<const std::uint8_t> data, const Endpoint&) {
    probe_replies_.emplace_back(data.begin(), data.end());
  });
}

void SimClient::SendControl(const TDatagram& datagram) {
  control_->SendTo(datagram, kServer, kServerControlPort);
}

void SimClient::SendControlBytes(std::span<const std::uint8_t> bytes) {
  control_->SendTo(bytes, kServer, kServerControlPort);
}

void SimClient::SendProbe(std::span<const std::uint8_t> bytes) {
  peer_->SendTo(bytes, kServer, kServerProbePort);
}

void SimClient::Register() {
  // The request carries the host's own address in dotted form.
  SendControl(MakeRegisterRequest(FormatIpv4(host_.Address())));
}

void SimClient::Announce(std::int32_t channel, std::int32_t peer_port, bool encrypted) {
  // The announcement leaves PublicAddress empty and PortSpread at 0, and uses the host's address
  // as its LAN address.
  SendControl(MakeAnnounce({.Channel = channel,
                            .ClientID = id_,
                            .UserName = user_name_,
                            .LanAddress = FormatIpv4(host_.Address()),
                            .PublicAddress = "",
                            .PeerPort = peer_port,
                            .PortSpread = 0,
                            .EncryptedMode = encrypted}));
}

void SimClient::Logoff() {
  SendControl(MakeLogoff(id_));
}

std::vector<TControlDatagram> SimClient::Received(TDatagramType type) const {
  std::vector<TControlDatagram> found;
  for (const auto& bytes : raw_) {
    const auto datagram = ReadControlSocket(bytes);
    if (datagram && datagram->Type == type) found.push_back(*datagram);
  }
  return found;
}

std::vector<std::string> SimClient::AnnouncedIds() const {
  std::vector<std::string> ids;
  // Ids come in the order the announcements arrived.
  for (const auto& d : Received(TDatagramType::dgAnnounce)) ids.push_back(d.ClientID.str());
  return ids;
}

void SimClient::Clear() {
  raw_.clear();
  probe_replies_.clear();
}

}  // namespace corvane
