#pragma once

#include <QHostAddress>
#include <memory>
#include <vector>

#include "platform/runtime/destroyed_flag.h"
#include "platform/runtime/udp_socket.h"

class QSocketNotifier;
class QUdpSocket;

namespace corvane {

// A UdpSocket on a QUdpSocket of the calling thread's event loop, IPv4 only. The bind is
// exclusive, so a port another socket holds cannot be taken twice. Received datagrams go
// through one buffer that lives as long as the socket.
//
// Reading is driven by a notifier of our own on a duplicate of the socket's descriptor, not
// by QUdpSocket's readyRead: a handler that lets events run (the control socket's does)
// would receive Qt's next notice while this socket is still reading, and Qt, which tells of
// a socket only once until it is read, would then stop watching it for good. Our notifier
// fires on every turn of the loop while datagrams wait. A plain handler's datagrams are read
// from that descriptor directly, one system call each.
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
  void StopNotifier();
  // Hands one pending datagram to the handler; false when reading must stop.
  bool ReadOne(const DestroyedFlag::Scope& scope);
  // The same for a LocalReceiveHandler: through a QNetworkDatagram, which knows the
  // destination address.
  bool ReadOneWithLocal(const DestroyedFlag::Scope& scope);

  std::unique_ptr<QUdpSocket> socket_;
  std::unique_ptr<QSocketNotifier> notifier_;
  int notifier_fd_ = -1;  // the duplicate the notifier watches
  ReceiveHandler handler_;
  LocalReceiveHandler local_handler_;
  std::vector<std::uint8_t> buffer_;
  QHostAddress destination_;
  bool reading_ = false;
  DestroyedFlag destroyed_;
};

}  // namespace corvane
