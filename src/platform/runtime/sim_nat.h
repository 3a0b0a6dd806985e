#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <tuple>

#include "platform/runtime/ipv4.h"

namespace corvane {

// How a simulated address translator maps and filters.
struct NatBehaviour {
  enum class Mapping {
    kEndpointIndependent,  // one public port per inside socket, whatever the destination
    kEndpointDependent,    // a new public port per inside socket and destination ("symmetric")
  };
  enum class Filtering {
    kOpen,               // anyone may send to a mapped port
    kAddressRestricted,  // only addresses the inside socket has sent to
    kPortRestricted,     // only address and port pairs the inside socket has sent to
  };
  Mapping mapping = Mapping::kEndpointIndependent;
  Filtering filtering = Filtering::kOpen;
  // Public ports are handed out one after the other from here.
  std::uint16_t first_port = 40000;
};

// An address translator in front of a LAN of simulated hosts: inside hosts reach each other
// by their own addresses; everything else sees them at the public address. Datagrams from
// inside to the translator's own public address are not turned back in (no hairpinning).
// Mappings never expire.
class SimNat {
 public:
  SimNat(Ipv4 public_address, NatBehaviour behaviour);

  Ipv4 PublicAddress() const { return public_address_; }
  const NatBehaviour& Behaviour() const { return behaviour_; }

  // The public port for a datagram from `inside` to `remote`, made on first use; nullopt
  // when the public ports have run out.
  std::optional<std::uint16_t> Outbound(const Endpoint& inside, const Endpoint& remote);
  // The inside socket that a datagram from `remote` to public `port` reaches; nullopt when
  // nothing is mapped there or the filter refuses the sender.
  std::optional<Endpoint> Inbound(std::uint16_t port, const Endpoint& remote) const;

 private:
  struct Binding {
    Endpoint inside;
    std::set<Endpoint> remotes;
  };
  using MappingKey = std::tuple<Endpoint, Endpoint>;  // inside, and remote when it matters

  Ipv4 public_address_;
  NatBehaviour behaviour_;
  std::map<MappingKey, std::uint16_t> mappings_;
  std::map<std::uint16_t, Binding> bindings_;
  std::uint32_t next_port_;
};

}  // namespace corvane
