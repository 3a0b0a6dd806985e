#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <span>

#include "platform/runtime/ipv4.h"
#include "platform/runtime/udp_socket.h"
#include "server/address_rate_limiter.h"
#include "server/outbound_budget.h"

namespace corvane {

// The answers to one request, sent back to its source from the local address the request
// arrived at, within these limits: to a source not heard before, no more bytes than the
// request had (`allowance`; none for a source heard before); each datagram within the
// destination's outbound budget. The request itself costs one token of the source
// address's bucket, however many datagrams answer it; the token is charged when the reply
// is finished, unless it was charged when the request arrived (no bucket given).
class Reply {
 public:
  struct Path {
    UdpSocket& socket;
    Endpoint to;  // the request's source
    Ipv4 local;   // the address the request arrived at
  };

  Reply(const Path& path, std::optional<std::size_t> allowance, AddressRateLimiter* requests,
        OutboundBudget& outbound, std::chrono::milliseconds now)
      : path_(path), allowance_(allowance), requests_(requests), outbound_(outbound), now_(now) {}
  ~Reply() { Finish(); }
  Reply(const Reply&) = delete;
  Reply& operator=(const Reply&) = delete;

  // False when the datagram was held back by either limit (or the send failed).
  bool Send(std::span<const std::uint8_t> datagram);
  // Charges the request's token; Send is refused afterwards.
  void Finish();

  std::size_t Sent() const { return sent_; }

 private:
  Path path_;
  std::optional<std::size_t> allowance_;
  AddressRateLimiter* requests_;
  OutboundBudget& outbound_;
  std::chrono::milliseconds now_;
  std::size_t sent_ = 0;
  bool finished_ = false;
};

}  // namespace corvane
