#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_map>

#include "platform/runtime/ipv4.h"
#include "platform/runtime/udp_socket.h"
#include "server/address_rate_limiter.h"
#include "server/endpoint_hash.h"

namespace corvane {

// What the server may send to one destination address: a token bucket per address, one
// token per datagram, whatever the datagram is (an answer, a member list, a passed-on
// announcement). A datagram that finds the bucket empty is not sent. However many records
// or requests point at an address, it is sent no more than the budget.
//
// An address the server began to send to less than `fresh_period` ago is held to a second,
// much smaller bucket as well for the datagrams that are more than the one answer to a
// request (the rest of a member list, passed-on announcements): its source may have been
// forged, and a pair of forged requests must not draw a whole member list onto a third
// party. An address is remembered
// while it is sent something at least every `memory`; the table holds at most `capacity`
// addresses, and an address it has no room for counts as new.
class OutboundBudget {
 public:
  using Millis = std::chrono::milliseconds;

  struct Limits {
    double rate;   // datagrams a second; 0 turns the bucket off
    double burst;  // datagrams saved up at most
  };

  OutboundBudget(Limits settled, Limits fresh, Millis fresh_period, Millis memory,
                 std::size_t capacity);

  // Sends `datagram` to `to` from the local address `local` (0: the system's choice) when
  // the destination has a token left; an `extra` datagram to a new destination needs a
  // token of the smaller bucket too. False when it had none or the send failed.
  bool Send(UdpSocket& socket, std::span<const std::uint8_t> datagram, const Endpoint& to,
            Ipv4 local, Millis now, bool extra);
  void Sweep(Millis now);

 private:
  struct Contact {
    Millis first;  // the first send
    Millis last;   // the latest send
  };

  // Whether the address is new to the budget; remembers the send.
  bool IsFresh(Ipv4 address, Millis now);

  AddressRateLimiter settled_;
  AddressRateLimiter fresh_;
  Millis fresh_period_;
  Millis memory_;
  std::size_t capacity_;
  std::unordered_map<Ipv4, Contact, Ipv4Hash> contacts_;
};

}  // namespace corvane
