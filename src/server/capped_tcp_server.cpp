#include "server/capped_tcp_server.h"

#include <QTcpSocket>
#include <QTimer>
#include <memory>

namespace corvane {

CappedTcpServer::CappedTcpServer(Caps caps, QObject* parent) : QTcpServer(parent), caps_(caps) {}

void CappedTcpServer::incomingConnection(qintptr descriptor) {
  auto* socket = new QTcpSocket(this);
  if (!socket->setSocketDescriptor(descriptor)) {
    delete socket;
    return;
  }
  if (open_ >= caps_.max_connections) {
    socket->abort();
    socket->deleteLater();
    return;
  }
  ++open_;
  connect(socket, &QObject::destroyed, this, [this] { --open_; });
  connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);

  // Connected before the reader's own handler, so this sees each arrival before it is read.
  auto received = std::make_shared<qint64>(0);
  connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
    *received += socket->bytesAvailable();
    if (*received > caps_.max_bytes) socket->abort();
  });
  QTimer::singleShot(caps_.lifetime, socket, [socket] { socket->abort(); });

  addPendingConnection(socket);
}

}  // namespace corvane
