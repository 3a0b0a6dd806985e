/*
 * Turns a peer's textual addresses into IPv4 values, both for where to send and for checking where
 * a datagram came from.
 */
#include "session/peer.h"

namespace corvane {

std::optional<Ipv4> PeerDestination(const TClient& peer, std::string_view own_public_address) {
  const bool same_site = peer.PublicAddress.view() == own_public_address;
  return ParseIpv4(same_site ? peer.LanAddress.view() : peer.PublicAddress.view());
}

std::optional<Ipv4> PeerPublicAddress(const TClient& peer) {
  return ParseIpv4(peer.PublicAddress.view());
}

bool IsPeerSource(const TClient& peer, Ipv4 source) {
  // An address that does not parse matches no source.
  for (const std::string_view address : {peer.PublicAddress.view(), peer.LanAddress.view()}) {
    const std::optional<Ipv4> parsed = ParseIpv4(address);
    if (parsed && *parsed == source) return true;
  }
  return false;
}

}  // namespace corvane
