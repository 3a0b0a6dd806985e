#pragma once

#include <QAbstractHttpServer>
#include <QString>
#include <cstdint>
#include <string>

#include "server/capped_tcp_server.h"

namespace corvane {

// The flag service: answers "GET /images/flags/<flag name>.jpg" with that JPEG from one
// folder, on the Qt event loop of the thread that made it. Only plain file names of the
// folder are served: a name with a path separator, a leading dot (so no ".."), or another
// ending is refused, encoded or not. Every other method is refused; every answer closes
// the connection. The listener bounds connections, request size and connection time.
class FlagService : public QAbstractHttpServer {
 public:
  // A flag is a few kilobytes; a longer file in the folder is not served.
  static constexpr qint64 kMaxFlagBytes = 1 << 20;

  explicit FlagService(QString folder, CappedTcpServer::Caps caps = {});

  // Listens on `address` (dotted IPv4) and `port` (0: the system chooses). False, with
  // Error() set, when that fails.
  bool Start(const std::string& address, std::uint16_t port);
  std::uint16_t Port() const;
  const std::string& Error() const { return error_; }
  const QString& folder() const { return folder_; }

 protected:
  bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
  void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

 private:
  QString folder_;
  CappedTcpServer* listener_;  // owned by this object
  std::string error_;
};

}  // namespace corvane
