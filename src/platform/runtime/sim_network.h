#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "platform/runtime/ipv4.h"
#include "platform/runtime/sim_datagram.h"
#include "platform/runtime/sim_link.h"

namespace corvane {

class SimHost;
class SimWorld;

// The in-memory network of a SimWorld: routes each datagram to the host and port it is
// addressed to (through address translators), applies the link's delay, jitter, loss,
// duplication and reordering, and tells observers about every datagram sent.
class SimNetwork {
 public:
  explicit SimNetwork(SimWorld& world) : world_(world) {}

  // The profile of every path without one of its own. Traffic of a host to itself is
  // perfect unless given a profile with SetLink(host, host, ...).
  void SetDefaultLink(const LinkProfile& profile) { default_link_ = profile; }
  // The profile of the direction from `from` to `to`.
  void SetLink(const SimHost& from, const SimHost& to, const LinkProfile& profile);
  const LinkProfile& Link(const SimHost& from, const SimHost& to) const;

  // Called for every datagram sent, in order; the one hook replaces the previous one.
  void SetSendHook(std::function<void(const SimDatagram&)> hook) { hook_ = std::move(hook); }
  // Keeps every datagram sent from now on in Log().
  void KeepLog(bool keep) { keep_log_ = keep; }
  const std::vector<SimDatagram>& Log() const { return log_; }
  void ClearLog() { log_.clear(); }

  // Sends from `sender`'s socket on `local_port`; used by the simulated sockets. `local` is
  // the source address the socket asked for: 0 for the host's choice; a loopback address
  // is the source of a datagram to a loopback address, the host's own address of any other.
  void Send(SimHost& sender, std::uint16_t local_port, const Endpoint& to,
            std::span<const std::uint8_t> data, Ipv4 local = {});

 private:
  struct Route {
    SimHost* host;
    Endpoint to;         // the address and port at the receiving host
    Endpoint seen_from;  // the source the receiver sees
  };

  std::optional<Route> FindRoute(SimHost& sender, std::uint16_t local_port, const Endpoint& to,
                                 Ipv4 local);
  int DrawCopies(const LinkProfile& link);
  Millis DrawDelay(const LinkProfile& link);
  double DrawUnit();

  SimWorld& world_;
  LinkProfile default_link_;
  std::map<std::pair<const SimHost*, const SimHost*>, LinkProfile> links_;
  std::function<void(const SimDatagram&)> hook_;
  bool keep_log_ = false;
  std::vector<SimDatagram> log_;
};

}  // namespace corvane
