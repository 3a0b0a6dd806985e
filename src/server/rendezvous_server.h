#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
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
#include "server/log_throttle.h"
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
//
// Passing an announcement on costs a send per member, so announcements are handled at once
// only up to a budget of sends per turn of the loop; beyond it they wait in a bounded
// backlog that is worked off a budget at a time, each turn after the sockets have been
// read. Registrations, probes and the other requests are answered at once, however many
// announcements arrive.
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

  // An announcement as it arrived, for the backlog; its token is charged already.
  struct PendingAnnounce {
    TControlDatagram request;
    Endpoint from;
    Ipv4 local;
    bool heard;
  };
  void OnAnnounce(const TControlDatagram& request, const Endpoint& from, Ipv4 local, bool heard,
                  Millis now);
  // Handles the backlog within a turn's budget; posts itself again when some is left.
  void NextTurn();
  void HandleAnnounce(const TControlDatagram& request, const Endpoint& from, Ipv4 local, bool heard,
                      Reply& reply);
  // Whether a client may join the channel; logs a full one once a minute.
  bool HasRoom(std::int32_t channel);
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
  void LogJoin(const ClientRecord& client);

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
  LogThrottle log_throttle_;
  std::array<std::optional<Millis>, kLastChannel + 1> full_logged_{};  // per channel
  std::deque<PendingAnnounce> backlog_;
  std::size_t turn_sends_ = 0;  // sends of announcements handled this turn
  std::unique_ptr<PostedEvent> next_turn_;
  std::string error_;
};

}  // namespace corvane
