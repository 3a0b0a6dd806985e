#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/runtime/ipv4.h"
#include "platform/runtime/runtime.h"
#include "protocol/datagram_type.h"

namespace corvane {

// Where the rendezvous server is: its host name (or dotted address), its control port and
// its probe port. The name is resolved again for every datagram sent, and the address it
// gave is remembered, so that the sockets act only on datagrams from the server: anyone
// else could otherwise set this client's public address, peers and channels.
class ServerEndpoint {
 public:
  ServerEndpoint(Runtime& runtime, std::string host,
                 std::uint16_t control_port = kServerControlPort,
                 std::uint16_t probe_port = kServerProbePort);

  const std::string& Host() const { return host_; }
  void SetHost(std::string host);
  std::uint16_t ControlPort() const { return control_port_; }
  std::uint16_t ProbePort() const { return probe_port_; }

  // Resolves the host for one send; remembers the address. Empty when it does not
  // resolve (the last address is remembered on).
  std::optional<Endpoint> Control();
  std::optional<Endpoint> Probe();

  // Whether a datagram came from the server's control port or probe port, as far as the
  // last resolution knows; never before the host has resolved once.
  bool IsControlSource(const Endpoint& from) const;
  bool IsProbeSource(const Endpoint& from) const;

 private:
  std::optional<Ipv4> Resolve();

  Runtime& runtime_;
  std::string host_;
  std::uint16_t control_port_;
  std::uint16_t probe_port_;
  std::optional<Ipv4> address_;
};

}  // namespace corvane
