#pragma once

#include <string>
#include <string_view>

#include "platform/runtime/runtime.h"

namespace corvane {

// This host's address as peers on its LAN reach it: the bind address when the client is
// bound to one, else the address of the interface that reaches the network; empty when
// there is none. (The first address the host name resolves to is often a loopback alias.)
std::string LocalAddress(Runtime& runtime, std::string_view bind_address);

}  // namespace corvane
