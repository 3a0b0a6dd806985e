#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/runtime/ipv4.h"
#include "platform/runtime/runtime.h"
#include "protocol/datagram_type.h"

namespace corvane {

// Where the rendezvous server is: its host name (or dotted address), its control port and
// its probe port. The name is looked up again for every datagram sent, without holding the
// loop that carries the voice and the windows: a send goes to the address of the last
// lookup that has answered (none while the first one is under way, nor after one failed:
// that send fails, as to a name that does not resolve), and starts the next lookup unless
// one is under way. The last address found is remembered, so that the sockets act only on
// datagrams from the server: anyone else could otherwise set this client's public address,
// peers and channels.
class ServerEndpoint {
 public:
  ServerEndpoint(Runtime& runtime, std::string host,
                 std::uint16_t control_port = kServerControlPort,
                 std::uint16_t probe_port = kServerProbePort);

  const std::string& Host() const { return host_; }
  void SetHost(std::string host);
  std::uint16_t ControlPort() const { return control_port_; }
  std::uint16_t ProbePort() const { return probe_port_; }

  // The server's address for one send, as described above; empty when there is none.
  std::optional<Endpoint> Control();
  std::optional<Endpoint> Probe();

  // Whether a datagram came from the server's control port or probe port, as far as the
  // last resolution knows; never before the host has resolved once.
  bool IsControlSource(const Endpoint& from) const;
  bool IsProbeSource(const Endpoint& from) const;

 private:
  std::optional<Ipv4> Resolve();
  void StartLookUp();

  Runtime& runtime_;
  std::string host_;
  std::uint16_t control_port_;
  std::uint16_t probe_port_;
  std::optional<Ipv4> address_;  // the last address found: where the server's datagrams come from
  std::optional<Ipv4> current_;  // the last lookup's answer: where datagrams go
  bool looking_up_ = false;
  std::uint64_t generation_ = 0;  // counts host changes: an answer for an old name is dropped
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // answers after us are dropped
};

}  // namespace corvane
