/*
 * Starts the server as a child process with a generated configuration, learns the flag service's
 * port from its start-up output, and offers Ask for sending raw HTTP requests to that port;
 * process() hands tests the child itself.
 */
#pragma once

// corvane-server with its flag service on, for the real tests of the flag pictures.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QTcpSocket>
#include <QUrl>
#include <chrono>
#include <fstream>
#include <memory>
#include <regex>
#include <string>

#include "server/server_process.h"

namespace corvane {

// Each wait for one more line of server output may take this long.
inline constexpr std::chrono::milliseconds kPatience{5000};

// corvane-server on ports the system chooses, with the flag service on; `extra` is added
// to its configuration.
class FlagServer {
 public:
  explicit FlagServer(const std::string& extra = "") {
    // Port 0 lets the system pick free ports; extra is appended after the [http] section, so keys
    // in it without their own header belong there.
    const std::string config = testing::TempDir() + "corvane-flags.ini";
    std::ofstream(config) << "[server]\nbind = 127.0.0.1\ncontrol_port = 0\nprobe_port = 0\n"
                          << "[http]\nport = 0\n"
                          << extra;
    process_ = std::make_unique<ServerProcess>(std::vector<std::string>{"--config", config});
    const std::regex pattern("flags: http://127\\.0\\.0\\.1:(\\d+)/images/flags/ from ");
    // Reading stops at the first line announcing the flag address, or when no line comes within
    // kPatience; port_ then stays 0 and the check below prints the server's output.
    while (const auto line = process_->ReadLine(kPatience)) {
      std::smatch match;
      if (std::regex_search(*line, match, pattern)) {
        port_ = static_cast<std::uint16_t>(std::stoi(match[1]));
        break;
      }
    }
    EXPECT_NE(port_, 0) << process_->Output() << process_->Errors();
  }

  std::uint16_t port() const { return port_; }
  QUrl Base() const { return QUrl(QString("http://127.0.0.1:%1/").arg(port_)); }
  ServerProcess& process() { return *process_; }

  // Sends `request` as it is and returns all that comes back until the server closes.
  QByteArray Ask(const QByteArray& request) const {
    QTcpSocket socket;
    socket.connectToHost("127.0.0.1", port_);
    if (!socket.waitForConnected(5000)) return "no connection";
    socket.write(request);
    QByteArray answer;
    QElapsedTimer clock;
    clock.start();
    while (socket.state() == QAbstractSocket::ConnectedState && clock.elapsed() < 5000) {
      socket.waitForReadyRead(100);
      answer += socket.readAll();
      // A 4xx answer is complete at its blank line; any other is complete once Content-Length
      // bytes of body have arrived.
      if (answer.contains("\r\n\r\n") && answer.startsWith("HTTP/1.1 4")) break;
      if (answer.contains("Content-Length: ") && BodyComplete(answer)) break;
    }
    return answer + socket.readAll();
  }

 private:
  // With the blank line at index 100 and Content-Length 10, the body starts at 104, so the answer
  // is complete at 114 bytes.
  static bool BodyComplete(const QByteArray& answer) {
    const qsizetype end = answer.indexOf("\r\n\r\n");
    if (end < 0) return false;
    const qsizetype at = answer.indexOf("Content-Length: ") + 16;
    const qsizetype length = answer.mid(at, answer.indexOf("\r\n", at) - at).toLongLong();
    return answer.size() - (end + 4) >= length;
  }

  std::unique_ptr<ServerProcess> process_;
  std::uint16_t port_ = 0;
};

}  // namespace corvane
