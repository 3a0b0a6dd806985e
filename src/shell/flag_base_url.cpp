/*
 * Picks the flag downloader's base address: the setting when it parses strictly as an http or
 * https URL with a host, otherwise http on the rendezvous host at the default flag port, path "/".
 */
#include "shell/flag_base_url.h"

#include <QString>

namespace corvane {

QUrl FlagBaseUrl(std::string_view setting, std::string_view server_host) {
  const QUrl chosen(QString::fromUtf8(setting.data(), static_cast<qsizetype>(setting.size())),
                    QUrl::StrictMode);
  if (chosen.isValid() && !chosen.host().isEmpty() &&
      (chosen.scheme() == "http" || chosen.scheme() == "https")) {
    return chosen;
  }
  QUrl beside;
  beside.setScheme("http");
  beside.setHost(QString::fromUtf8(server_host.data(), static_cast<qsizetype>(server_host.size())));
  beside.setPort(kDefaultFlagPort);
  beside.setPath("/");
  return beside;
}

}  // namespace corvane
