/*
 * Outbound gives a datagram leaving an inside endpoint its public port, reusing or making a
 * mapping and recording each remote; Inbound maps an arriving datagram back inside when the
 * filtering rule admits its sender.
 */
#include "platform/runtime/sim_nat.h"

#include <algorithm>

namespace corvane {

SimNat::SimNat(Ipv4 public_address, NatBehaviour behaviour)
    : public_address_(public_address),
      behaviour_(behaviour),
      next_port_(std::max<std::uint32_t>(behaviour.first_port, 1)) {}

std::optional<std::uint16_t> SimNat::Outbound(const Endpoint& inside, const Endpoint& remote) {
  const bool per_destination = behaviour_.mapping == NatBehaviour::Mapping::kEndpointDependent;
  // Without per-destination mapping the remote is left out of the key, so an inside endpoint keeps
  // one public port for all destinations.
  const MappingKey key{inside, per_destination ? remote : Endpoint{}};
  auto found = mappings_.find(key);
  if (found == mappings_.end()) {
    // The counter is 32-bit so it can pass 0xFFFF; after that new mappings fail while existing
    // ones keep working.
    if (next_port_ > 0xFFFF) return std::nullopt;
    const auto port = static_cast<std::uint16_t>(next_port_++);
    found = mappings_.emplace(key, port).first;
    bindings_[port].inside = inside;
  }
  bindings_[found->second].remotes.insert(remote);
  return found->second;
}

std::optional<Endpoint> SimNat::Inbound(std::uint16_t port, const Endpoint& remote) const {
  const auto found = bindings_.find(port);
  if (found == bindings_.end()) return std::nullopt;
  const Binding& binding = found->second;
  switch (behaviour_.filtering) {
    case NatBehaviour::Filtering::kOpen:
      return binding.inside;
    case NatBehaviour::Filtering::kAddressRestricted: {
      const bool known =
          std::any_of(binding.remotes.begin(), binding.remotes.end(),
                      [&](const Endpoint& sent_to) { return sent_to.address == remote.address; });
      return known ? std::optional<Endpoint>(binding.inside) : std::nullopt;
    }
    case NatBehaviour::Filtering::kPortRestricted:
      return binding.remotes.contains(remote) ? std::optional<Endpoint>(binding.inside)
                                              : std::nullopt;
  }
  return std::nullopt;
}

}  // namespace corvane
