#include "server/outbound_budget.h"

namespace corvane {

bool OutboundBudget::Send(UdpSocket& socket, std::span<const std::uint8_t> datagram,
                          const Endpoint& to, Ipv4 local, Millis now) {
  if (!limiter_.Take(to.address, now)) return false;
  return socket.SendFrom(datagram, to, local);
}

}  // namespace corvane
