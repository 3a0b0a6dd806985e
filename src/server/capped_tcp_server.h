#pragma once

#include <QTcpServer>
#include <chrono>
#include <cstddef>

namespace corvane {

// A TCP listener for a small public service that bounds what each client can take: at most
// `max_connections` open at once (more are closed as soon as they are accepted), at most
// `max_bytes` received and not yet read (a longer request is cut off), and at most
// `lifetime` for one connection (a client that sends slowly or never closes is dropped).
// Whoever takes the sockets from nextPendingConnection() reads them as usual.
class CappedTcpServer : public QTcpServer {
 public:
  struct Caps {
    std::size_t max_connections = 64;
    qint64 max_bytes = 16 * 1024;
    std::chrono::milliseconds lifetime{10000};
  };

  explicit CappedTcpServer(Caps caps, QObject* parent = nullptr);

  std::size_t open_connections() const { return open_; }

 protected:
  void incomingConnection(qintptr descriptor) override;

 private:
  Caps caps_;
  std::size_t open_ = 0;
};

}  // namespace corvane
