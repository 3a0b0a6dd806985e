#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <span>

#include "platform/runtime/ipv4.h"
#include "platform/runtime/udp_socket.h"
#include "server/address_rate_limiter.h"

namespace corvane {

// The answers to one request, sent back to its source within two limits: to a source not
// heard before, no more bytes than the request had (`allowance`; none for a source heard
// before), and one token of the source address's bucket per datagram. A request that is
// answered with nothing still costs one token when the reply is finished.
class Reply {
 public:
  Reply(UdpSocket& socket, const Endpoint& to, std::optional<std::size_t> allowance,
        AddressRateLimiter& limiter, std::chrono::milliseconds now)
      : socket_(socket), to_(to), allowance_(allowance), limiter_(limiter), now_(now) {}
  ~Reply() { Finish(); }
  Reply(const Reply&) = delete;
  Reply& operator=(const Reply&) = delete;

  // False when the datagram was held back by either limit (or the send failed).
  bool Send(std::span<const std::uint8_t> datagram);
  // Charges the token of an unanswered request; Send is refused afterwards.
  void Finish();

  std::size_t Sent() const { return sent_; }

 private:
  UdpSocket& socket_;
  Endpoint to_;
  std::optional<std::size_t> allowance_;
  AddressRateLimiter& limiter_;
  std::chrono::milliseconds now_;
  std::size_t sent_ = 0;
  bool finished_ = false;
};

}  // namespace corvane
