/*
 * Serves flag JPEGs over HTTP. Each request goes to handleRequest, which refuses methods other
 * than GET, takes the file name from FlagFileName and sends that file from folder_ when it is a
 * regular file of at most kMaxFlagBytes. Start binds the CappedTcpServer first and only then
 * attaches it to the HTTP server.
 */
#include "server/flag_service.h"

#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>

namespace corvane {
namespace {

constexpr QByteArrayView kFlagPath = "/images/flags/";

using Status = QHttpServerResponder::StatusCode;

// The file name a request path asks for, or an empty text when it asks for anything but a
// plain ".jpg" file name under the flag path.
QString FlagFileName(const QHttpServerRequest& request) {
  // The prefix is matched on the encoded path, and the name is decoded afterwards, so "%2F" or
  // "%2e" inside it become '/' or '.' before the checks below run.
  const QByteArray path = request.url().path(QUrl::FullyEncoded).toUtf8();
  if (!path.startsWith(kFlagPath)) return {};
  const QString name = QUrl::fromPercentEncoding(path.mid(kFlagPath.size()));
  // A leading dot refuses "..", and the separator and NUL checks keep the name inside the folder.
  if (name.isEmpty() || name.startsWith('.') || !name.endsWith(".jpg") || name.contains('/') ||
      name.contains('\\') || name.contains(QChar(0))) {
    return {};
  }
  return name;
}

}  // namespace

FlagService::FlagService(QString folder, CappedTcpServer::Caps caps)
    : folder_(std::move(folder)), listener_(new CappedTcpServer(caps, this)) {}

bool FlagService::Start(const std::string& address, std::uint16_t port) {
  if (!listener_->listen(QHostAddress(QString::fromStdString(address)), port)) {
    error_ = "cannot listen for flag requests on " + address + ":" + std::to_string(port) + ": " +
             listener_->errorString().toStdString();
    return false;
  }
  // Attached only after listen succeeds, so a failed Start leaves the server with no listener.
  bind(listener_);
  return true;
}

std::uint16_t FlagService::Port() const {
  return listener_->serverPort();
}

bool FlagService::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
  QHttpServerResponder responder = makeResponder(request, socket);
  if (request.method() != QHttpServerRequest::Method::Get) {
    responder.write({{"Allow", "GET"}, {"Connection", "close"}}, Status::MethodNotAllowed);
    return true;
  }
  const QString name = FlagFileName(request);
  if (name.isEmpty()) {
    responder.write({{"Connection", "close"}}, Status::BadRequest);
    return true;
  }
  QFile file(folder_ + '/' + name);
  const QFileInfo info(file);
  // The size is checked before opening, and the read below is capped as well in case the file grew
  // in between.
  if (!info.isFile() || info.size() > kMaxFlagBytes || !file.open(QIODevice::ReadOnly)) {
    responder.write({{"Connection", "close"}}, Status::NotFound);
    return true;
  }
  responder.write(file.read(kMaxFlagBytes),
                  {{"Content-Type", "image/jpeg"}, {"Connection", "close"}});
  return true;
}

void FlagService::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
  makeResponder(request, socket).write({{"Connection", "close"}}, Status::NotFound);
}

}  // namespace corvane
