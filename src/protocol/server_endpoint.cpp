#include "protocol/server_endpoint.h"

#include <utility>

namespace corvane {

ServerEndpoint::ServerEndpoint(Runtime& runtime, std::string host, std::uint16_t control_port,
                               std::uint16_t probe_port)
    : runtime_(runtime),
      host_(std::move(host)),
      control_port_(control_port),
      probe_port_(probe_port),
      address_(ParseIpv4(host_)) {}

void ServerEndpoint::SetHost(std::string host) {
  if (host == host_) return;
  host_ = std::move(host);
  address_ = ParseIpv4(host_);
}

std::optional<Ipv4> ServerEndpoint::Resolve() {
  if (const auto dotted = ParseIpv4(host_)) return dotted;
  if (const auto resolved = runtime_.ResolveIpv4(host_))
    address_ = resolved;
  else
    return std::nullopt;
  return address_;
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
