#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// An IPv4 address in host byte order; 0 is "no address".
struct Ipv4 {
  std::uint32_t value = 0;
  auto operator<=>(const Ipv4&) const = default;
};

// "a.b.c.d" with four decimal parts 0..255 and nothing else; nullopt otherwise.
std::optional<Ipv4> ParseIpv4(std::string_view dotted);
std::string FormatIpv4(Ipv4 address);

// Where a datagram came from or goes to.
struct Endpoint {
  Ipv4 address;
  std::uint16_t port = 0;
  auto operator<=>(const Endpoint&) const = default;
};

}  // namespace corvane
