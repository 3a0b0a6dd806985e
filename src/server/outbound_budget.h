#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/runtime/ipv4.h"
#include "platform/runtime/udp_socket.h"
#include "server/address_rate_limiter.h"

namespace corvane {

// What the server may send to one destination address: a token bucket per address, one
// token per datagram, whatever the datagram is (an answer, a member list, a passed-on
// announcement). A datagram that finds the bucket empty is not sent. However many records
// or requests point at an address, it is sent no more than the budget.
class OutboundBudget {
 public:
  using Millis = std::chrono::milliseconds;

  OutboundBudget(double rate, double burst, std::size_t capacity)
      : limiter_(rate, burst, capacity) {}

  // Sends `datagram` to `to` from the local address `local` (0: the system's choice) when
  // the destination has a token left. False when it had none or the send failed.
  bool Send(UdpSocket& socket, std::span<const std::uint8_t> datagram, const Endpoint& to,
            Ipv4 local, Millis now);
  void Sweep(Millis now) { limiter_.Sweep(now); }

 private:
  AddressRateLimiter limiter_;
};

}  // namespace corvane
