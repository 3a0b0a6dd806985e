#include "shell/flag_fetcher.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/jpeg/jpeg_encoder.h"

namespace corvane {
namespace {

using std::chrono_literals::operator""ms;

// An HTTP server on loopback that keeps the head of every request and gives every one the
// same answer, or none at all.
class FlagServer {
 public:
  // `answer`: the whole response; empty: the server reads the request and stays silent.
  explicit FlagServer(QByteArray answer) : answer_(std::move(answer)) {
    EXPECT_TRUE(server_.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Read(socket); });
      }
    });
  }

  static QByteArray Ok(const std::vector<std::uint8_t>& body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nContent-Length: " +
           QByteArray::number(static_cast<qsizetype>(body.size())) +
           "\r\nConnection: close\r\n\r\n" +
           QByteArray(reinterpret_cast<const char*>(body.data()), body.size());
  }

  QUrl Base() const { return QUrl(QString("http://127.0.0.1:%1/").arg(server_.serverPort())); }
  const std::vector<QByteArray>& heads() const { return heads_; }

 private:
  void Read(QTcpSocket* socket) {
    QByteArray& buffer = buffers_[socket];
    buffer += socket->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0) return;
    heads_.push_back(buffer.left(end + 2));
    buffer.clear();
    if (answer_.isEmpty()) return;
    socket->write(answer_);
    socket->disconnectFromHost();
  }

  QTcpServer server_;
  QByteArray answer_;
  std::map<QTcpSocket*, QByteArray> buffers_;
  std::vector<QByteArray> heads_;
};

// Runs the event loop until `done` holds or five seconds have passed.
template <class Condition>
bool RunUntil(Condition done) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  return done();
}

// The result of one fetch: empty until the callback ran.
std::optional<QImage> Fetch(FlagFetcher& fetcher, std::string_view country) {
  auto result = std::make_shared<std::optional<QImage>>();
  int calls = 0;
  fetcher.FetchFlagImage(country, [result, &calls](const QImage& image) {
    *result = image;
    ++calls;
  });
  EXPECT_FALSE(result->has_value()) << "delivered before the call returned";
  RunUntil([&] { return result->has_value(); });
  QCoreApplication::processEvents();
  EXPECT_LE(calls, 1);
  return *result;
}

QImage Flag() {
  QImage flag(60, 30, QImage::Format_RGB32);
  flag.fill(Qt::red);
  return flag;
}

TEST(FlagFetcherRealTest, RequestsThePathWithBothHeadersAndKeepsTheFlag) {
  FlagServer server(FlagServer::Ok(EncodeJpeg(Flag())));
  FlagFetcher fetcher(server.Base());
  const struct {
    const char* country;
    const char* request_line;
  } cases[] = {
      {"United States", "GET /images/flags/United%20States.jpg HTTP/1.1\r\n"},
      {"Cote D'''ivoire", "GET /images/flags/C%C3%B4te%20d'Ivoire.jpg HTTP/1.1\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.country);
    const std::size_t before = server.heads().size();
    const auto image = Fetch(fetcher, c.country);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->size(), Flag().size());
    ASSERT_EQ(server.heads().size(), before + 1);
    const QByteArray& head = server.heads().back();
    EXPECT_TRUE(head.startsWith(c.request_line)) << head.toStdString();
    EXPECT_TRUE(head.contains("\r\nUser-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"));
    EXPECT_TRUE(head.contains("\r\nAccept: text/html, */*\r\n"));
  }

  // The same flag again, under another name of the country: from memory.
  const std::size_t requests = server.heads().size();
  const auto again = Fetch(fetcher, "UNITED STATES OF AMERICA");
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->size(), Flag().size());
  EXPECT_EQ(server.heads().size(), requests);
}

TEST(FlagFetcherRealTest, FailuresDeliverNoPicture) {
  const QByteArray not_found = "HTTP/1.1 404 Not Found\r\nContent-Length: 5\r\n\r\nnope\n";
  const QByteArray not_jpeg =
      "HTTP/1.1 200 OK\r\nContent-Length: 13\r\nConnection: close\r\n\r\n<html></html>";
  // A flag followed by more than a flag's worth of bytes: what follows its end would not
  // matter to the decoder, but so long an answer is not read.
  std::vector<std::uint8_t> padded = EncodeJpeg(Flag());
  padded.resize(FlagFetcher::kMaxFlagBytes + 1000);
  for (const QByteArray& answer : {not_found, not_jpeg, FlagServer::Ok(padded), QByteArray()}) {
    SCOPED_TRACE(answer.left(15).toStdString());
    FlagServer server(answer);
    // The silent server is given up after the time-out.
    FlagFetcher fetcher(server.Base(), 300ms);
    const auto image = Fetch(fetcher, "Canada");
    ASSERT_TRUE(image.has_value());
    EXPECT_TRUE(image->isNull());
    EXPECT_EQ(server.heads().size(), 1u);
  }

  // Nothing listens: refused at once.
  QUrl nowhere;
  {
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    nowhere = QUrl(QString("http://127.0.0.1:%1").arg(closed.serverPort()));
  }
  FlagFetcher fetcher(nowhere);
  const auto image = Fetch(fetcher, "Canada");
  ASSERT_TRUE(image.has_value());
  EXPECT_TRUE(image->isNull());
}

TEST(FlagFetcherRealTest, AFetcherGoneFirstCallsNobody) {
  FlagServer silent{QByteArray()};
  bool called = false;
  {
    FlagFetcher fetcher(silent.Base(), 100ms);
    fetcher.FetchFlagImage("Canada", [&](const QImage&) { called = true; });
    RunUntil([&] { return !silent.heads().empty(); });
  }
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace corvane
