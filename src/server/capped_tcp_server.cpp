#include "server/capped_tcp_server.h"

#include <QTcpSocket>
#include <QTimer>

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

  // What has arrived but not been read stays in the socket's buffer, which holds at most
  // max_bytes: a reader that stops reading (the request parser after an error) never makes
  // the server keep more. A full buffer is a request longer than any flag request: the
  // connection ends once the reader has had its turn on this arrival (connected before the
  // reader's own handler, this runs first), so the reader never works on a closed socket.
  socket->setReadBufferSize(caps_.max_bytes);
  connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
    if (socket->bytesAvailable() >= caps_.max_bytes) {
      QMetaObject::invokeMethod(socket, &QTcpSocket::abort, Qt::QueuedConnection);
    }
  });
  QTimer::singleShot(caps_.lifetime, socket, [socket] { socket->abort(); });

  addPendingConnection(socket);
}

}  // namespace corvane
