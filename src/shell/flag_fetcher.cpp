/*
 * Fetches flag JPEGs over HTTP and keeps decoded ones by flag name. FetchFlagImage answers a kept
 * flag through a zero-delay timer, so done runs later on the event loop; otherwise it starts a
 * GET, records the reply with its callback in pending_, and arms a time-out and a size limit that
 * abort it. Finished, reached through the manager's finished signal, takes the pending entry,
 * decodes the body and hands done the image or a null one.
 */
#include "shell/flag_fetcher.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <span>

#include "platform/jpeg/jpeg_decoder.h"
#include "shell/country_table.h"

namespace corvane {

FlagFetcher::FlagFetcher(QUrl base, std::chrono::milliseconds timeout)
    : base_(std::move(base)), timeout_(timeout) {
  QObject::connect(&network_, &QNetworkAccessManager::finished, &context_,
                   [this](QNetworkReply* reply) { Finished(reply); });
}

QUrl FlagFetcher::FlagUrl(std::string_view country) const {
  QByteArray address = base_.toEncoded();
  while (address.endsWith('/')) address.chop(1);
  return QUrl::fromEncoded(address + QByteArray::fromStdString(FlagRequestPath(country)));
}

void FlagFetcher::FetchFlagImage(std::string_view country, Done done) {
  std::string flag = CountryToFlagName(country);
  if (const auto kept = flags_.find(flag); kept != flags_.end()) {
    // The kept image goes into the lambda; with context_ as the timer's context, the call is
    // dropped if the fetcher is destroyed first.
    QTimer::singleShot(0, &context_,
                       [done = std::move(done), image = kept->second] { done(image); });
    return;
  }
  QNetworkRequest request(FlagUrl(country));
  request.setRawHeader("User-Agent", "Mozilla/3.0 (compatible; Indy Library)");
  request.setRawHeader("Accept", "text/html, */*");
  QNetworkReply* reply = network_.get(request);
  pending_[reply] = {std::move(flag), std::move(done)};
  // Both end in Finished through the manager's finished signal.
  QTimer::singleShot(timeout_, reply, [reply] { reply->abort(); });
  QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received) {
    if (received > kMaxFlagBytes) reply->abort();
  });
}

void FlagFetcher::Finished(QNetworkReply* reply) {
  // Deleted later, not at once, because the reply is still emitting the signal that got here.
  reply->deleteLater();
  const auto found = pending_.find(reply);
  if (found == pending_.end()) return;
  Pending pending = std::move(found->second);
  pending_.erase(found);

  QImage image;
  // An answer that arrived whole before the progress check could stop it is refused here.
  const QByteArray body = reply->read(kMaxFlagBytes + 1);
  if (reply->error() == QNetworkReply::NoError && body.size() <= kMaxFlagBytes) {
    image = DecodeJpeg(std::span(reinterpret_cast<const std::uint8_t*>(body.constData()),
                                 static_cast<std::size_t>(body.size())));
    // Only decoded pictures are kept, so a failed flag is asked for again next time.
    if (!image.isNull()) flags_[pending.flag] = image;
  }
  pending.done(image);
}

}  // namespace corvane
