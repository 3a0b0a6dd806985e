#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/runtime/ipv4.h"
#include "platform/runtime/runtime.h"

namespace corvane {

// One datagram sent in a simulated world, as the network's observers see it.
struct SimDatagram {
  Millis time;            // when it was sent
  std::string from_host;  // the sending host's name
  Endpoint from;          // the sender's own address and local port
  Endpoint seen_from;     // the source the receiver sees (differs behind an address translator)
  Endpoint to;            // where it was sent
  std::vector<std::uint8_t> bytes;
  // How many copies went on their way: 0 when it was lost or nothing lives at the address,
  // 2 when the link duplicated it. Whether a socket takes a copy is decided when it arrives.
  int copies = 0;
  bool operator==(const SimDatagram&) const = default;
};

}  // namespace corvane
