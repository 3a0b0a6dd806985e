#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/runtime/ipv4.h"

namespace corvane {

// Hashes for the server's tables keyed by source address or endpoint.
struct Ipv4Hash {
  std::size_t operator()(Ipv4 address) const noexcept {
    return std::hash<std::uint32_t>{}(address.value);
  }
};

struct EndpointHash {
  std::size_t operator()(const Endpoint& endpoint) const noexcept {
    return std::hash<std::uint64_t>{}(std::uint64_t{endpoint.address.value} << 16 | endpoint.port);
  }
};

}  // namespace corvane
