#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/runtime/sim_host.h"
#include "platform/runtime/udp_socket.h"
#include "protocol/client_datagrams.h"
#include "protocol/control_datagram.h"
#include "protocol/datagram_type.h"

namespace corvane {

// A client as the server sees it, played by two plain sockets of a simulated host: the
// control socket on port 1200 and a peer socket for the probe. It keeps what arrives.
class SimClient {
 public:
  SimClient(SimHost& host, std::string client_id, std::string user_name,
            std::uint16_t control_port = kClientControlPort);

  void SendControl(const TDatagram& datagram);
  void SendControlBytes(std::span<const std::uint8_t> bytes);
  void SendProbe(std::span<const std::uint8_t> bytes);

  void Register();
  void Announce(std::int32_t channel, std::int32_t peer_port = 5000, bool encrypted = false);
  void Logoff();

  // Everything received on the control socket, raw and as the client reads it.
  const std::vector<std::vector<std::uint8_t>>& Raw() const { return raw_; }
  std::vector<TControlDatagram> Received(TDatagramType type) const;
  // The ClientIDs of the announcements received, in order.
  std::vector<std::string> AnnouncedIds() const;
  const std::vector<std::vector<std::uint8_t>>& ProbeReplies() const { return probe_replies_; }
  void Clear();

  const std::string& Id() const { return id_; }
  SimHost& Host() const { return host_; }
  std::uint16_t PeerPort() const { return peer_->LocalPort(); }

 private:
  SimHost& host_;
  std::string id_;
  std::string user_name_;
  std::unique_ptr<UdpSocket> control_;
  std::unique_ptr<UdpSocket> peer_;
  std::vector<std::vector<std::uint8_t>> raw_;
  std::vector<std::vector<std::uint8_t>> probe_replies_;
};

}  // namespace corvane
