#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/runtime/runtime.h"
#include "platform/runtime/timer.h"
#include "platform/runtime/udp_socket.h"
#include "protocol/control_datagram.h"
#include "server/address_rate_limiter.h"
#include "server/client_registry.h"
#include "server/heard_sources.h"
#include "server/log_sink.h"
#include "server/outbound_budget.h"
#include "server/reply.h"
#include "server/server_config.h"

namespace corvane {

// The rendezvous server: answers registrations with the address it sees, keeps the clients
// that announce themselves, passes each announcement on to the other clients of the same
// channel and answers a newcomer with the announcements of those already there; names the
// public channels, resolves private channel codes, and tells each prober on the probe port
// the source port it saw. Everything it sends leaves from the address the client sent to,
// and within the destination address's outbound budget. Runs on any Runtime: the Qt loop in
// corvane-server, a simulated host in world tests.
class RendezvousServer {
 public:
  RendezvousServer(Runtime& runtime, ServerConfig config, LogSink& log);
  ~RendezvousServer();
  RendezvousServer(const RendezvousServer&) = delete;
  RendezvousServer& operator=(const RendezvousServer&) = delete;

  // Binds the control and the probe port and starts serving. False when either port cannot
  // be bound (Error() says which); nothing is then bound.
  bool Start();
  // Closes both ports; the clients are forgotten.
  void Stop();

  const std::string& Error() const { return error_; }
  std::uint16_t ControlPort() const { return control_->LocalPort(); }
  std::uint16_t ProbePort() const { return probe_->LocalPort(); }
  std::size_t ClientCount() const { return registry_.Size(); }

 private:
  // `local` is the server's address the datagram arrived at; answers go out from there.
  void OnControl(std::span<const std::uint8_t> data, const Endpoint& from, Ipv4 local);
  void OnProbe(std::span<const std::uint8_t> data, const Endpoint& from, Ipv4 local);

  void HandleAnnounce(const TControlDatagram& request, const Endpoint& from, Ipv4 local, bool heard,
                      Reply& reply);
  // The record that holds `from` under another ClientID goes: one endpoint is one socket,
  // so its old client is gone (a client restarted within the silence limit).
  void ReplaceAtEndpoint(const Endpoint& from, const ClientRecord* keep,
                         std::string_view client_id);
  void HandleLeave(const TControlDatagram& request, const Endpoint& from);
  void HandleChannelName(const TControlDatagram& request, Reply& reply);
  void HandlePrivateChannel(const TControlDatagram& request, Reply& reply);

  void PassOn(const ClientRecord& client);
  // The announcements of the other members of the client's channel.
  void SendMemberList(ClientRecord& client, Reply& reply, bool first_attempt);
  void DropSilent();
  void Housekeeping();
  void LogDeparture(const ClientRecord& client, const std::string& reason);

  Runtime& runtime_;
  ServerConfig config_;
  LogSink& log_;
  std::unique_ptr<UdpSocket> control_;
  std::unique_ptr<UdpSocket> probe_;
  TTimer housekeeping_;
  ClientRegistry registry_;
  AddressRateLimiter limiter_;
  OutboundBudget outbound_;
  HeardSources heard_;
  std::string error_;
};

}  // namespace corvane
