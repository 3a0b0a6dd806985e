/*
 * Prefers a parsed, nonzero bind address, else the runtime's outbound address, else an empty
 * string.
 */
#include "app/local_address.h"

namespace corvane {

std::string LocalAddress(Runtime& runtime, std::string_view bind_address) {
  if (const auto bound = ParseIpv4(bind_address); bound && bound->value != 0) {
    return FormatIpv4(*bound);
  }
  const auto outbound = runtime.OutboundAddress();
  return outbound ? FormatIpv4(*outbound) : std::string();
}

}  // namespace corvane
