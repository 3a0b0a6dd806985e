#pragma once

#include "platform/runtime/udp_socket.h"

namespace corvane {

class SimHost;

// A UdpSocket in a simulated world's network, on one simulated host.
class SimUdpSocket : public UdpSocket {
 public:
  explicit SimUdpSocket(SimHost& host) : host_(host) {}
  ~SimUdpSocket() override;
  SimUdpSocket(const SimUdpSocket&) = delete;
  SimUdpSocket& operator=(const SimUdpSocket&) = delete;

  bool Bind(std::string_view address, std::uint16_t port) override;
  std::uint16_t LocalPort() const override { return port_; }
  bool SendTo(std::span<const std::uint8_t> data, std::string_view host,
              std::uint16_t port) override;
  bool SendTo(std::span<const std::uint8_t> data, const Endpoint& to) override;
  bool SendFrom(std::span<const std::uint8_t> data, const Endpoint& to, Ipv4 local) override;
  void SetReceiveHandler(ReceiveHandler handler) override;
  void SetLocalReceiveHandler(LocalReceiveHandler handler) override;
  void Close() override;

  // A datagram that arrived for this socket at the local address `local`; called by the
  // host.
  void Receive(std::span<const std::uint8_t> data, const Endpoint& from, Ipv4 local);

 private:
  SimHost& host_;
  std::uint16_t port_ = 0;
  ReceiveHandler handler_;
  LocalReceiveHandler local_handler_;
};

}  // namespace corvane
