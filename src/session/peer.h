#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/runtime/ipv4.h"
#include "platform/runtime/runtime.h"
#include "protocol/short_string.h"
#include "session/peer_path.h"
#include "session/peer_services.h"

namespace corvane {

// One known peer. Owns its voice chain and chat window and frees them in that order.
struct TClient {
  std::int32_t Channel = 0;
  ShortString<12> ClientID;
  ShortString<15> UserName;
  ShortString<15> PublicAddress;
  ShortString<15> LanAddress;
  bool EncryptedMode = false;
  std::int32_t Port = 0;
  std::int32_t PortSpread = 0;
  std::unique_ptr<PeerVoiceChain> Voice;  // Decoder and Player
  std::unique_ptr<PeerChat> ChatWindow;
  Millis LastSeen{0};
  Millis LastVoice{0};
  PeerPath Path;  // how the peer is reached, judged from the liveness exchange

  TClient() = default;
  TClient(const TClient&) = delete;
  TClient& operator=(const TClient&) = delete;
  ~TClient() {
    Voice.reset();
    ChatWindow.reset();
  }
};

// Most further ports above Port that are tried: an announcement with a larger spread is
// taken with this one, so that a bad value cannot make a tick send without end.
inline constexpr std::int32_t kMaxPortSpread = 64;

// The ports from Port to Port + PortSpread (none for a negative spread), limited to valid
// UDP ports and to kMaxPortSpread further ones. Calls `send(port)` for each in order.
template <class Send>
void ForEachPeerPort(const TClient& peer, Send&& send) {
  if (peer.PortSpread < 0) return;
  const std::int64_t first = peer.Port;
  const std::int64_t last = first + std::min<std::int64_t>(peer.PortSpread, kMaxPortSpread);
  for (std::int64_t p = std::max<std::int64_t>(first, 1); p <= std::min<std::int64_t>(last, 65535);
       ++p) {
    send(static_cast<std::uint16_t>(p));
  }
}

// Where datagrams to a peer go: its LanAddress when it shares this client's public address
// (both behind the same translator), else its PublicAddress. Empty when that is not a
// dotted IPv4 address: a peer's addresses come off the wire and are never looked up as
// host names.
std::optional<Ipv4> PeerDestination(const TClient& peer, std::string_view own_public_address);

// The peer's PublicAddress as an address, for datagrams that always go there.
std::optional<Ipv4> PeerPublicAddress(const TClient& peer);

// Whether a datagram from `source` may speak for the peer: it comes from the peer's
// PublicAddress or LanAddress, on any port, since address translators change ports. Any
// other host could only be forging the peer's ClientID.
bool IsPeerSource(const TClient& peer, Ipv4 source);

// "5 whole seconds and more" as the session counts silence: the difference truncated to
// whole seconds.
inline std::int64_t WholeSecondsSince(Millis then, Millis now) {
  return (now - then).count() / 1000;
}

}  // namespace corvane
