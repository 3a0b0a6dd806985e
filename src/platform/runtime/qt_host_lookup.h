#pragma once

#include <QHostInfo>
#include <optional>
#include <string_view>

#include "platform/runtime/ipv4.h"

namespace corvane {

// The first IPv4 address of a dotted address or host name, resolved now (blocking);
// nullopt for an empty name or one that does not resolve to IPv4.
std::optional<Ipv4> LookUpIpv4(std::string_view host);

// The first IPv4 address of a finished lookup; nullopt when it failed or found none.
std::optional<Ipv4> FirstIpv4(const QHostInfo& info);

}  // namespace corvane
