/*
 * Resolves a host to its first IPv4 address with Qt, skipping the resolver for empty or dotted
 * input.
 */
#include "platform/runtime/qt_host_lookup.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QString>

namespace corvane {

std::optional<Ipv4> LookUpIpv4(std::string_view host) {
  if (host.empty()) return std::nullopt;
  // Dotted text needs no resolver.
  if (const auto dotted = ParseIpv4(host)) return dotted;
  return FirstIpv4(
      QHostInfo::fromName(QString::fromUtf8(host.data(), static_cast<qsizetype>(host.size()))));
}

std::optional<Ipv4> FirstIpv4(const QHostInfo& info) {
  if (info.error() != QHostInfo::NoError) return std::nullopt;
  // Entries that are not IPv4 are skipped.
  for (const QHostAddress& address : info.addresses()) {
    bool ok = false;
    const quint32 value = address.toIPv4Address(&ok);
    if (ok) return Ipv4{value};
  }
  return std::nullopt;
}

}  // namespace corvane
