// corvane-server with its flag service on 127.0.0.1, asked by the client's flag downloader
// and by hand-made requests.
#include <gmock/gmock.h>
#include <signal.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>

#include "server/flag_server.h"
#include "shell/flag_fetcher.h"

namespace corvane {
namespace {

using std::chrono_literals::operator""s;
using std::chrono_literals::operator""ms;
using testing::HasSubstr;

// The picture FlagFetcher hands over; nullopt when it called nobody within five seconds.
std::optional<QImage> Fetch(FlagFetcher& fetcher, std::string_view country) {
  auto result = std::make_shared<std::optional<QImage>>();
  fetcher.FetchFlagImage(country, [result](const QImage& image) { *result = image; });
  QElapsedTimer clock;
  clock.start();
  while (!result->has_value() && clock.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  }
  return *result;
}

TEST(FlagServiceReal, ServesTheShippedFlagsToTheDownloader) {
  FlagServer server;
  FlagFetcher fetcher(server.Base());
  // A blank as %20, and the one flag name outside ASCII as its UTF-8, percent-encoded.
  for (const char* country : {"United States", "Cote D'''ivoire", "Western Sahara"}) {
    SCOPED_TRACE(country);
    const auto image = Fetch(fetcher, country);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->size(), QSize(64, 48));
  }
}

TEST(FlagServiceReal, ServesPlainFlagNamesOfItsFolderAndRefusesTheRest) {
  // A flags folder with a picture, and beside it a file that must never be served.
  const std::filesystem::path root = testing::TempDir() + "corvane-flag-folder";
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root / "flags");
  std::filesystem::copy_file(CORVANE_SHIPPED_FLAGS "/United States.jpg",
                             root / "flags" / "United States.jpg");
  std::ofstream(root / "secret.jpg") << "not for clients";
  std::ofstream(root / "flags" / ".hidden.jpg") << "not for clients either";
  FlagServer server("flags = " + (root / "flags").string() + "\n");
  const QByteArray flag = [] {
    QFile file(CORVANE_SHIPPED_FLAGS "/United States.jpg");
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }();
  ASSERT_FALSE(flag.isEmpty());

  const struct {
    const char* request;
    const char* status;
  } cases[] = {
      {"GET /images/flags/United%20States.jpg HTTP/1.1\r\nHost: a\r\n\r\n", "HTTP/1.1 200 "},
      {"GET /images/flags/Atlantis.jpg HTTP/1.1\r\nHost: a\r\n\r\n", "HTTP/1.1 404 "},
      {"GET /images/flags/../secret.jpg HTTP/1.1\r\nHost: a\r\n\r\n", "HTTP/1.1 400 "},
      {"GET /images/flags/..%2Fsecret.jpg HTTP/1.1\r\nHost: a\r\n\r\n", "HTTP/1.1 400 "},
      {"GET /images/flags/%2E%2E%2Fsecret.jpg HTTP/1.1\r\nHost: a\r\n\r\n", "HTTP/1.1 400 "},
      {"GET /images/flags/%2e%2e%5csecret.jpg HTTP/1.1\r\nHost: a\r\n\r\n", "HTTP/1.1 400 "},
      {"GET /images/flags/.hidden.jpg HTTP/1.1\r\nHost: a\r\n\r\n", "HTTP/1.1 400 "},
      {"GET /images/flags/%00.jpg HTTP/1.1\r\nHost: a\r\n\r\n", "HTTP/1.1 400 "},
      {"GET /images/../secret.jpg HTTP/1.1\r\nHost: a\r\n\r\n", "HTTP/1.1 400 "},
      {"GET /images/flags/United%20States.jp HTTP/1.1\r\nHost: a\r\n\r\n", "HTTP/1.1 400 "},
      {"POST /images/flags/United%20States.jpg HTTP/1.1\r\nHost: a\r\nContent-Length: 0\r\n\r\n",
       "HTTP/1.1 405 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    const QByteArray answer = server.Ask(c.request);
    EXPECT_TRUE(answer.startsWith(c.status)) << answer.left(200).toStdString();
    EXPECT_FALSE(answer.contains("not for clients"));
    EXPECT_EQ(answer.endsWith(flag), QByteArray(c.status) == "HTTP/1.1 200 ");
  }

  // A request head longer than any flag request is cut off unanswered, though its long
  // header is a well-formed one that the service would otherwise answer.
  const QByteArray long_head =
      "GET /images/flags/United%20States.jpg HTTP/1.1\r\nHost: a\r\nX-Pad: " +
      QByteArray(40000, 'x') + "\r\n\r\n";
  EXPECT_FALSE(server.Ask(long_head).startsWith("HTTP/1.1 200 "));
  // And the service still answers the next client.
  EXPECT_TRUE(server.Ask(cases[0].request).endsWith(flag));
}

TEST(FlagServiceReal, ConnectionsBeyondTheCapAreClosedUntilOneEnds) {
  FlagServer server("connections = 2\n");
  const QByteArray request = "GET /images/flags/Canada.jpg HTTP/1.1\r\nHost: a\r\n\r\n";
  QTcpSocket held[2];
  for (QTcpSocket& socket : held) {
    socket.connectToHost("127.0.0.1", server.port());
    ASSERT_TRUE(socket.waitForConnected(5000));
  }
  EXPECT_EQ(server.Ask(request), QByteArray());

  held[0].disconnectFromHost();
  // The service frees the place once it has seen the end; asked again until then.
  QElapsedTimer clock;
  clock.start();
  QByteArray answer;
  while (!answer.startsWith("HTTP/1.1 200 ") && clock.elapsed() < 5000)
    answer = server.Ask(request);
  EXPECT_TRUE(answer.startsWith("HTTP/1.1 200 "));
}

TEST(FlagServiceReal, AServerThatNeverAnswersGivesNoPictureAfterTheTimeOut) {
  FlagServer server;
  // Stopped, it still takes connections (the kernel queues them) but never answers.
  server.process().Signal(SIGSTOP);
  FlagFetcher fetcher(server.Base(), 300ms);
  const auto image = Fetch(fetcher, "United States");
  server.process().Signal(SIGCONT);
  ASSERT_TRUE(image.has_value()) << "the downloader called nobody";
  EXPECT_TRUE(image->isNull());
}

}  // namespace
}  // namespace corvane
