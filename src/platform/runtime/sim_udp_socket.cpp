/*
 * Binds a simulated socket on its host and hands sends to the world's network. A port of 0 marks
 * an unbound or closed socket: Bind works only then, sends fail while it holds, and Close hands
 * the port back to the host. Arriving datagrams come from the host through Receive.
 */
#include "platform/runtime/sim_udp_socket.h"

#include "platform/runtime/sim_host.h"
#include "platform/runtime/sim_world.h"

namespace corvane {

SimUdpSocket::~SimUdpSocket() {
  Close();
}

bool SimUdpSocket::Bind(std::string_view address, std::uint16_t port) {
  // Already bound: the socket must be closed before binding again.
  if (port_ != 0) return false;
  Ipv4 local;
  // An empty address keeps the default Ipv4, leaving the choice to the host.
  if (!address.empty()) {
    const auto parsed = ParseIpv4(address);
    if (!parsed) return false;
    local = *parsed;
  }
  // The host returns the port actually bound, or nullopt when it refuses.
  const auto bound = host_.BindSocket(*this, local, port);
  if (!bound) return false;
  port_ = *bound;
  return true;
}

bool SimUdpSocket::SendTo(std::span<const std::uint8_t> data, std::string_view host,
                          std::uint16_t port) {
  if (port_ == 0) return false;
  const auto address = host_.ResolveIpv4(host);
  if (!address) return false;
  return SendTo(data, Endpoint{*address, port});
}

bool SimUdpSocket::SendTo(std::span<const std::uint8_t> data, const Endpoint& to) {
  return SendFrom(data, to, Ipv4{});
}

bool SimUdpSocket::SendFrom(std::span<const std::uint8_t> data, const Endpoint& to, Ipv4 local) {
  // True means only that the network took the datagram; loss on the link is never reported here.
  if (port_ == 0 || to.address.value == 0 || to.port == 0) return false;
  host_.World().Network().Send(host_, port_, to, data, local);
  return true;
}

void SimUdpSocket::SetReceiveHandler(ReceiveHandler handler) {
  handler_ = std::move(handler);
  // Setting one handler clears the other, so at most one receives.
  local_handler_ = nullptr;
}

void SimUdpSocket::SetLocalReceiveHandler(LocalReceiveHandler handler) {
  local_handler_ = std::move(handler);
  handler_ = nullptr;
}

void SimUdpSocket::Close() {
  if (port_ == 0) return;
  host_.UnbindSocket(port_);
  port_ = 0;
}

void SimUdpSocket::Receive(std::span<const std::uint8_t> data, const Endpoint& from, Ipv4 local) {
  // Runs from a copy: the handler may close, rebind or destroy this socket.
  if (local_handler_) {
    const LocalReceiveHandler handler = local_handler_;
    handler(data, from, local);
  } else if (handler_) {
    const ReceiveHandler handler = handler_;
    handler(data, from);
  }
}

}  // namespace corvane
