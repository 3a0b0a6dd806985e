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

#include "shell/flag_source.h"

namespace corvane {

// Downloads flag pictures from the flag server in the background, on the Qt event loop of
// the thread that made it (make it once the application object exists). Each flag that
// arrived is kept for the rest of the run.
class FlagFetcher : public FlagSource {
 public:
  static constexpr std::chrono::milliseconds kDefaultTimeout{10000};
  // A flag is a few kilobytes; a longer answer is not a flag.
  static constexpr qint64 kMaxFlagBytes = 1 << 20;

  // `base` is the address the flag paths are put under ("http://host:port/"); a request
  // that has not completed within `timeout` is given up.
  explicit FlagFetcher(QUrl base, std::chrono::milliseconds timeout = kDefaultTimeout);

  // The request is a GET of FlagRequestPath(country) under the base, with the User-Agent
  // and Accept headers the flag server expects. No picture comes for no connection, an
  // HTTP error, a body that is not a JPEG, or the time-out.
  void FetchFlagImage(std::string_view country, Done done) override;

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
