#include "session/peer.h"

namespace corvane {

std::optional<Ipv4> PeerDestination(const TClient& peer, std::string_view own_public_address) {
  const bool same_site = peer.PublicAddress.view() == own_public_address;
  return ParseIpv4(same_site ? peer.LanAddress.view() : peer.PublicAddress.view());
}

std::optional<Ipv4> PeerPublicAddress(const TClient& peer) {
  return ParseIpv4(peer.PublicAddress.view());
}

}  // namespace corvane
