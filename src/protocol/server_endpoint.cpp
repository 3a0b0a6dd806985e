/*
 * Keeps the server's address current without blocking the caller. Control and Probe ask Resolve,
 * which answers at once from a dotted host or from the last lookup, and starts another
 * asynchronous lookup. The callback sets current_, which is where sends go. On success it also
 * sets address_, which decides which sources are accepted. generation_ and alive_ let the callback
 * ignore answers for a replaced host or for a destroyed endpoint.
 */
#include "protocol/server_endpoint.h"

#include <utility>

namespace corvane {

ServerEndpoint::ServerEndpoint(Runtime& runtime, std::string host, std::uint16_t control_port,
                               std::uint16_t probe_port)
    : runtime_(runtime),
      host_(std::move(host)),
      control_port_(control_port),
      probe_port_(probe_port),
      address_(ParseIpv4(host_)) {
  // So that the first send finds an answer.
  if (!address_) StartLookUp();
}

void ServerEndpoint::SetHost(std::string host) {
  if (host == host_) return;
  host_ = std::move(host);
  address_ = ParseIpv4(host_);
  current_.reset();
  // Clearing this flag together with the generation bump lets a lookup for the new name start,
  // even though the old one is still pending. The old lookup's answer fails the generation check.
  looking_up_ = false;
  ++generation_;
  if (!address_) StartLookUp();
}

std::optional<Ipv4> ServerEndpoint::Resolve() {
  // A dotted address is returned directly and starts no lookup.
  if (const auto dotted = ParseIpv4(host_)) return dotted;
  StartLookUp();
  return current_;
}

void ServerEndpoint::StartLookUp() {
  if (looking_up_ || host_.empty()) return;
  looking_up_ = true;
  runtime_.ResolveIpv4Async(host_, [this, alive = std::weak_ptr<bool>(alive_),
                                    generation = generation_](std::optional<Ipv4> found) {
    // The weak_ptr expires once alive_ is destroyed with the endpoint, so `this` is not touched
    // after that.
    if (alive.expired() || generation != generation_) return;
    looking_up_ = false;
    current_ = found;
    // A failed lookup empties current_, so sends fail, but it keeps address_. Datagrams from the
    // last known server address are still recognised.
    if (found) address_ = found;
  });
}

std::optional<Endpoint> ServerEndpoint::Control() {
  const auto address = Resolve();
  if (!address) return std::nullopt;
  return Endpoint{*address, control_port_};
}

std::optional<Endpoint> ServerEndpoint::Probe() {
  const auto address = Resolve();
  if (!address) return std::nullopt;
  return Endpoint{*address, probe_port_};
}

bool ServerEndpoint::IsControlSource(const Endpoint& from) const {
  return address_ && from == Endpoint{*address_, control_port_};
}

bool ServerEndpoint::IsProbeSource(const Endpoint& from) const {
  return address_ && from == Endpoint{*address_, probe_port_};
}

}  // namespace corvane
