#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/runtime/ipv4.h"

namespace corvane {

// Sends one datagram on a bound UDP/IPv4 descriptor with `local` as its source address
// (IP_PKTINFO's ipi_spec_dst), so that a socket bound to every address answers from the
// address a request arrived at. True when the whole datagram was sent, false when the send
// failed; nullopt where the system offers no such send.
std::optional<bool> NativeSendFrom(std::intptr_t descriptor, std::span<const std::uint8_t> data,
                                   const Endpoint& to, Ipv4 local);

}  // namespace corvane
