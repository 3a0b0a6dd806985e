#pragma once

#include <QHostAddress>
#include <memory>
#include <vector>

#include "platform/runtime/destroyed_flag.h"
#include "platform/runtime/udp_socket.h"

class QUdpSocket;

namespace corvane {

// A UdpSocket on a QUdpSocket of the calling thread's event loop, IPv4 only. The bind is
// exclusive, so a port another socket holds cannot be taken twice. Received datagrams go
// through one buffer that lives as long as the socket.
class QtUdpSocket : public UdpSocket {
 public:
  QtUdpSocket();
  ~QtUdpSocket() override;

  bool Bind(std::string_view address, std::uint16_t port) override;
  std::uint16_t LocalPort() const override;
  bool SendTo(std::span<const std::uint8_t> data, std::string_view host,
              std::uint16_t port) override;
  bool SendTo(std::span<const std::uint8_t> data, const Endpoint& to) override;
  bool SendFrom(std::span<const std::uint8_t> data, const Endpoint& to, Ipv4 local) override;
  void SetReceiveHandler(ReceiveHandler handler) override;
  void SetLocalReceiveHandler(LocalReceiveHandler handler) override;
  void Close() override;

 private:
  void ReadPending();
  // Hands one pending datagram to the handler; false when reading must stop.
  bool ReadOne(const DestroyedFlag::Scope& scope);
  // The same for a LocalReceiveHandler: through a QNetworkDatagram, which knows the
  // destination address.
  bool ReadOneWithLocal(const DestroyedFlag::Scope& scope);

  std::unique_ptr<QUdpSocket> socket_;
  ReceiveHandler handler_;
  LocalReceiveHandler local_handler_;
  std::vector<std::uint8_t> buffer_;
  QHostAddress sender_;
  QHostAddress destination_;
  bool reading_ = false;
  DestroyedFlag destroyed_;
};

}  // namespace corvane
