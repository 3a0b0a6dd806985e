#include "platform/instance/single_instance.h"

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include "platform/instance/socket_path.h"

namespace corvane {
namespace {

// What a later start says to the running copy to bring it to the front.
constexpr char kRaise[] = "raise\n";
// The running copy's answer to a command it took.
constexpr char kTaken[] = "ok\n";
// How long a start waits for the running copy's socket. A live copy is answered by the
// system at once, even while its own loop is busy; a dead socket refuses at once.
constexpr int kConnectMs = 2000;
// A connection that has not said its line by then is dropped; a command that has had no
// answer by then counts as refused.
constexpr int kReadMs = 5000;

// True when someone listens on `path`.
bool Answers(const QString& path) {
  QLocalSocket socket;
  socket.connectToServer(path);
  const bool connected = socket.waitForConnected(kConnectMs);
  socket.abort();
  return connected;
}

// Whether the process at the other end of `socket` runs as this process's user. The socket's
// folder and mode keep others out already; a command can key the microphone, so a
// connection from anyone else is refused even where those were set too loosely.
bool SameUser(const QLocalSocket& socket) {
#ifdef SO_PEERCRED
  ucred peer{};
  socklen_t size = sizeof peer;
  if (getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer,
                 &size) != 0) {
    return false;
  }
  return peer.uid == getuid();
#else
  (void)socket;
  return true;
#endif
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

SingleInstance::SendResult SingleInstance::SendCommand(const QByteArray& line) {
  if (path_.isEmpty() || server_.isListening()) return SendResult::kNoCopy;
  QLocalSocket socket;
  socket.connectToServer(path_);
  if (!socket.waitForConnected(kConnectMs)) return SendResult::kNoCopy;
  if (line.size() > kMaxLine || line.contains('\n')) return SendResult::kRefused;
  socket.write(line + '\n');
  const QDeadlineTimer deadline(kReadMs);
  while (!socket.canReadLine() && !deadline.hasExpired() &&
         socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
  }
  const bool taken = socket.canReadLine() && socket.readLine(sizeof kTaken) == kTaken;
  socket.abort();
  return taken ? SendResult::kTaken : SendResult::kRefused;
}

bool SingleInstance::Listen() {
  if (path_.isEmpty()) return false;
  if (server_.isListening()) return true;
  if (!server_.listen(path_)) {
    if (server_.serverError() != QAbstractSocket::AddressInUseError) return false;
    // The name is taken: by a running copy, which answers, or by the socket of one that
    // crashed, which is removed so this copy can listen in its place.
    if (Answers(path_)) return false;
    QLocalServer::removeServer(path_);
    if (!server_.listen(path_)) return false;
  }
  // For the user alone, whatever the umask. (Qt's own access option would bind elsewhere
  // and rename over the path, taking it from a running copy.)
  QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner);
  return true;
}

void SingleInstance::Accept() {
  while (QLocalSocket* socket = server_.nextPendingConnection()) {
    if (!SameUser(*socket)) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Read(socket); });
    QTimer::singleShot(kReadMs, socket, [socket] { socket->abort(); });
    if (socket->bytesAvailable() > 0) Read(socket);
  }
}

void SingleInstance::Read(QLocalSocket* socket) {
  if (socket->canReadLine()) {
    // One line a connection: whatever follows it is never read. A line longer than the
    // limit comes back cut short, without its newline.
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    QByteArray line = socket->readLine(kMaxLine + 2);
    if (line == kRaise) {
      socket->abort();
      emit raiseRequested();
      return;
    }
    if (!line.endsWith('\n') || !handler_) {
      socket->abort();
      return;
    }
    line.chop(1);
    // The handler may run the loop (a sound, a redraw): the answer goes out only after it,
    // and a socket that went away meanwhile is left to its own deleteLater.
    QPointer<QLocalSocket> guard(socket);
    const bool taken = handler_(line);
    if (guard.isNull()) return;
    if (taken) {
      socket->write(kTaken);
      socket->disconnectFromServer();  // once the answer is written
    } else {
      socket->abort();
    }
  } else if (socket->bytesAvailable() > kMaxLine) {
    socket->abort();
  }
}

}  // namespace corvane
