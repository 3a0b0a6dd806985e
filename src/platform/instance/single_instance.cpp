#include "platform/instance/single_instance.h"

#include <QLocalSocket>
#include <QTimer>

#include "platform/instance/socket_path.h"

namespace corvane {
namespace {

// What a later start says to the running copy.
constexpr char kRaise[] = "raise\n";
// How long a start waits for the running copy's socket. A live copy is answered by the
// system at once, even while its own loop is busy; a dead socket refuses at once.
constexpr int kConnectMs = 2000;
// A connection that has not said its line by then is dropped.
constexpr int kReadMs = 5000;
constexpr qint64 kMaxLine = 64;

// True when someone listens on `path`.
bool Answers(const QString& path) {
  QLocalSocket socket;
  socket.connectToServer(path);
  const bool connected = socket.waitForConnected(kConnectMs);
  socket.abort();
  return connected;
}

}  // namespace

SingleInstance::SingleInstance(const QString& settings_file, QObject* parent)
    : QObject(parent), path_(InstanceSocketPath(settings_file)) {
  connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::Accept);
}

SingleInstance::~SingleInstance() {
  server_.close();  // removes the socket file, so the next start finds no one
}

bool SingleInstance::RaiseRunningCopy() {
  if (path_.isEmpty() || server_.isListening()) return false;
  QLocalSocket socket;
  socket.connectToServer(path_);
  if (!socket.waitForConnected(kConnectMs)) return false;
  // A copy runs. It gets the request when its loop comes round; whether or not this
  // write makes it, the running copy keeps the settings file.
  socket.write(kRaise);
  socket.waitForBytesWritten(kConnectMs);
  socket.disconnectFromServer();
  return true;
}

bool SingleInstance::Listen() {
  if (path_.isEmpty()) return false;
  if (server_.isListening()) return true;
  if (server_.listen(path_)) return true;
  if (server_.serverError() != QAbstractSocket::AddressInUseError) return false;
  // The name is taken: by a running copy, which answers, or by the socket of one that
  // crashed, which is removed so this copy can listen in its place.
  if (Answers(path_)) return false;
  QLocalServer::removeServer(path_);
  return server_.listen(path_);
}

void SingleInstance::Accept() {
  while (QLocalSocket* socket = server_.nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Read(socket); });
    QTimer::singleShot(kReadMs, socket, [socket] { socket->abort(); });
    if (socket->bytesAvailable() > 0) Read(socket);
  }
}

void SingleInstance::Read(QLocalSocket* socket) {
  if (socket->canReadLine()) {
    const QByteArray line = socket->readLine(kMaxLine + 1);
    socket->abort();
    if (line == kRaise) emit raiseRequested();
  } else if (socket->bytesAvailable() > kMaxLine) {
    socket->abort();
  }
}

}  // namespace corvane
