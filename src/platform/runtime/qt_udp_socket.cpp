#include "platform/runtime/qt_udp_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QNetworkDatagram>
#include <QSocketNotifier>
#include <QUdpSocket>
#include <algorithm>
#include <cerrno>

#include "platform/runtime/native_send_from.h"
#include "platform/runtime/qt_host_lookup.h"

namespace corvane {
namespace {

// The largest UDP payload over IPv4 fits.
constexpr std::size_t kReceiveBufferSize = 65536;
// Datagrams handed on per wake-up. The rest wait for the next turn of the loop, which
// first serves the other sockets, the timers and posted work, so that a flood on one
// socket cannot keep the others unread; the notifier fires again while any wait.
constexpr int kReadBatch = 64;

}  // namespace

QtUdpSocket::QtUdpSocket() : socket_(std::make_unique<QUdpSocket>()) {}

QtUdpSocket::~QtUdpSocket() {
  StopNotifier();
  socket_->disconnect();
  socket_->close();
  // Neither the socket nor the notifier may be deleted from inside the notifier's own
  // signal; let the loop do it.
  if (destroyed_.InCallback()) socket_.release()->deleteLater();
}

void QtUdpSocket::StopNotifier() {
  if (!notifier_) return;
  // A disabled notifier is no longer watched, so its descriptor may be closed at once.
  notifier_->setEnabled(false);
  notifier_->disconnect();
  if (destroyed_.InCallback()) {
    notifier_.release()->deleteLater();
  } else {
    notifier_.reset();
  }
  ::close(notifier_fd_);
  notifier_fd_ = -1;
}

bool QtUdpSocket::Bind(std::string_view address, std::uint16_t port) {
  if (socket_->state() != QAbstractSocket::UnconnectedState) return false;
  QHostAddress local(QHostAddress::AnyIPv4);
  if (!address.empty()) {
    const auto parsed = ParseIpv4(address);
    if (!parsed) return false;
    local.setAddress(parsed->value);
  }
  // The platform default on Unix shares the port (SO_REUSEADDR), which would let a second
  // program take a port that is in use.
  if (!socket_->bind(local, port, QAbstractSocket::DontShareAddress)) return false;
  notifier_fd_ = fcntl(static_cast<int>(socket_->socketDescriptor()), F_DUPFD_CLOEXEC, 0);
  if (notifier_fd_ < 0) {
    socket_->close();
    return false;
  }
  notifier_ = std::make_unique<QSocketNotifier>(notifier_fd_, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { ReadPending(); });
  return true;
}

std::uint16_t QtUdpSocket::LocalPort() const {
  return socket_->state() == QAbstractSocket::BoundState ? socket_->localPort() : 0;
}

bool QtUdpSocket::SendTo(std::span<const std::uint8_t> data, std::string_view host,
                         std::uint16_t port) {
  if (socket_->state() != QAbstractSocket::BoundState) return false;
  const auto address = LookUpIpv4(host);
  if (!address) return false;
  return SendTo(data, Endpoint{*address, port});
}

bool QtUdpSocket::SendTo(std::span<const std::uint8_t> data, const Endpoint& to) {
  if (socket_->state() != QAbstractSocket::BoundState) return false;
  if (to.address.value == 0 || to.port == 0) return false;
  // The destination object is kept and only changed when the address changes, so that a
  // steady stream to one peer makes no address objects.
  bool ok = false;
  if (destination_.toIPv4Address(&ok) != to.address.value || !ok) {
    destination_.setAddress(to.address.value);
  }
  const auto size = static_cast<qint64>(data.size());
  return socket_->writeDatagram(reinterpret_cast<const char*>(data.data()), size, destination_,
                                to.port) == size;
}

bool QtUdpSocket::SendFrom(std::span<const std::uint8_t> data, const Endpoint& to, Ipv4 local) {
  if (local.value == 0) return SendTo(data, to);
  if (socket_->state() != QAbstractSocket::BoundState) return false;
  if (to.address.value == 0 || to.port == 0) return false;
  // Qt's own send with a sender address sets a field of IP_PKTINFO that Linux does not take
  // as the source, so the datagram goes out on the descriptor directly where it can.
  if (const auto sent = NativeSendFrom(socket_->socketDescriptor(), data, to, local)) return *sent;
  const auto size = static_cast<qsizetype>(data.size());
  QNetworkDatagram datagram(
      QByteArray::fromRawData(reinterpret_cast<const char*>(data.data()), size),
      QHostAddress(to.address.value), to.port);
  datagram.setSender(QHostAddress(local.value));
  return socket_->writeDatagram(datagram) == size;
}

void QtUdpSocket::SetReceiveHandler(ReceiveHandler handler) {
  handler_ = std::move(handler);
  local_handler_ = nullptr;
}

void QtUdpSocket::SetLocalReceiveHandler(LocalReceiveHandler handler) {
  local_handler_ = std::move(handler);
  handler_ = nullptr;
}

void QtUdpSocket::Close() {
  StopNotifier();
  socket_->close();
}

void QtUdpSocket::ReadPending() {
  // A handler that lets events run does not re-enter here: the outer loop below reads on,
  // and whatever it leaves makes the notifier fire again on the next turn of the loop.
  if (reading_) return;
  DestroyedFlag::Scope scope(destroyed_);
  reading_ = true;
  for (int n = 0; n < kReadBatch; ++n) {
    if (local_handler_ && !socket_->hasPendingDatagrams()) break;
    if (!(local_handler_ ? ReadOneWithLocal(scope) : ReadOne(scope))) {
      if (scope.Destroyed()) return;
      break;
    }
  }
  reading_ = false;
}

bool QtUdpSocket::ReadOne(const DestroyedFlag::Scope& scope) {
  // Room for the largest UDP payload over IPv4, so no datagram is ever cut short and its
  // size need not be asked for first (a system call of its own).
  if (buffer_.size() < kReceiveBufferSize) buffer_.resize(kReceiveBufferSize);
  // Straight from the descriptor, without waiting: one system call per datagram, where
  // asking Qt whether one waits and then reading it took two.
  sockaddr_in from{};
  socklen_t from_size = sizeof from;
  ssize_t size = -1;
  do {
    from_size = sizeof from;
    size = ::recvfrom(notifier_fd_, buffer_.data(), buffer_.size(), MSG_DONTWAIT,
                      reinterpret_cast<sockaddr*>(&from), &from_size);
  } while (size < 0 && errno == EINTR);
  // Nothing more waits; or the read took an error the system had for this socket off it,
  // and the next datagram is read on.
  if (size < 0) return errno != EAGAIN && errno != EWOULDBLOCK;
  if (from.sin_family != AF_INET || !handler_) return true;
  const ReceiveHandler handler = handler_;
  try {
    handler(std::span<const std::uint8_t>(buffer_.data(), static_cast<std::size_t>(size)),
            Endpoint{Ipv4{ntohl(from.sin_addr.s_addr)}, ntohs(from.sin_port)});
  } catch (...) {
    // A failed datagram is dropped; the next one is read as usual.
  }
  return !scope.Destroyed();
}

bool QtUdpSocket::ReadOneWithLocal(const DestroyedFlag::Scope& scope) {
  const QNetworkDatagram datagram = socket_->receiveDatagram();
  if (!datagram.isValid()) return false;
  bool ipv4 = false;
  const quint32 address = datagram.senderAddress().toIPv4Address(&ipv4);
  if (!ipv4 || datagram.senderPort() < 0) return true;
  bool local_ipv4 = false;
  const quint32 local = datagram.destinationAddress().toIPv4Address(&local_ipv4);
  const QByteArray data = datagram.data();
  const LocalReceiveHandler handler = local_handler_;
  try {
    handler(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(data.constData()),
                                          static_cast<std::size_t>(data.size())),
            Endpoint{Ipv4{address}, static_cast<std::uint16_t>(datagram.senderPort())},
            Ipv4{local_ipv4 ? local : 0});
  } catch (...) {
    // A failed datagram is dropped; the next one is read as usual.
  }
  return !scope.Destroyed();
}

}  // namespace corvane
