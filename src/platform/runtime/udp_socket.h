#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "platform/runtime/ipv4.h"

namespace corvane {

// A bound UDP/IPv4 socket whose datagrams are handed to the main thread's loop.
class UdpSocket {
 public:
  // Called on the loop thread once per received datagram. The span is valid only during
  // the call. An exception thrown by the handler is swallowed by the loop.
  using ReceiveHandler =
      std::function<void(std::span<const std::uint8_t> data, const Endpoint& from)>;
  // The same, with the local address the datagram was sent to: on a socket bound to every
  // address, the one of the host's addresses the sender used (0 when it is not known).
  using LocalReceiveHandler =
      std::function<void(std::span<const std::uint8_t> data, const Endpoint& from, Ipv4 local)>;

  virtual ~UdpSocket() = default;

  // Binds to a local dotted address ("" or "0.0.0.0" = every address) and port (0 = the
  // system chooses). False when the address is not local, the port is taken or the socket
  // is already bound.
  virtual bool Bind(std::string_view address, std::uint16_t port) = 0;
  // The bound local port, 0 while unbound.
  virtual std::uint16_t LocalPort() const = 0;
  // Sends one datagram to a host name or dotted address, resolving the name for this
  // send. False when the name does not resolve, the socket is not bound, the destination is
  // address 0 or port 0, or the send fails. A datagram that is lost on the way still counts
  // as sent.
  virtual bool SendTo(std::span<const std::uint8_t> data, std::string_view host,
                      std::uint16_t port) = 0;
  virtual bool SendTo(std::span<const std::uint8_t> data, const Endpoint& to) = 0;
  // Sends from the local address `local` (0: the system chooses), so that a socket bound to
  // every address can answer from the address a request arrived at.
  virtual bool SendFrom(std::span<const std::uint8_t> data, const Endpoint& to, Ipv4 local) = 0;
  // Sets the one handler of the socket; either kind replaces the other.
  virtual void SetReceiveHandler(ReceiveHandler handler) = 0;
  virtual void SetLocalReceiveHandler(LocalReceiveHandler handler) = 0;
  // Unbinds; no handler call follows. Bind may be called again. The socket may be closed or
  // destroyed from inside its own receive handler.
  virtual void Close() = 0;
};

}  // namespace corvane
