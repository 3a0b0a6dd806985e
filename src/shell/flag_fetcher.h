#pragma once

#include <QImage>
#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace corvane {

// Downloads flag pictures from the flag server in the background, on the Qt event loop of
// the thread that made it. Each flag that arrived is kept for the rest of the run.
class FlagFetcher {
 public:
  using Done = std::function<void(const QImage&)>;

  static constexpr std::chrono::milliseconds kDefaultTimeout{10000};
  // A flag is a few kilobytes; a longer answer is not a flag.
  static constexpr qint64 kMaxFlagBytes = 1 << 20;

  // `base` is the address the flag paths are put under ("http://host:port/"); a request
  // that has not completed within `timeout` is given up.
  explicit FlagFetcher(QUrl base, std::chrono::milliseconds timeout = kDefaultTimeout);

  // Fetches the flag of a country text (8-bit, as the settings hold it) and hands it to
  // `done`, later on the event loop and exactly once: the decoded picture, or a null image
  // when there is none (no connection, an HTTP error, a body that is not a JPEG, the time-out).
  // Never blocks. The request is a GET of FlagRequestPath(country) with the User-Agent and
  // Accept headers the flag server expects. A fetcher destroyed first calls nobody.
  void FetchFlagImage(std::string_view country, Done done);

  // The full address of a country's flag.
  QUrl FlagUrl(std::string_view country) const;

 private:
  struct Pending {
    std::string flag;
    Done done;
  };

  void Finished(QNetworkReply* reply);

  QUrl base_;
  std::chrono::milliseconds timeout_;
  QNetworkAccessManager network_;
  // Context of every connection and timer: declared after network_, so it goes first and
  // no reply aborted by the manager's end reaches a half-destroyed fetcher.
  QObject context_;
  std::map<QNetworkReply*, Pending> pending_;
  std::map<std::string, QImage> flags_;  // by flag name
};

}  // namespace corvane
