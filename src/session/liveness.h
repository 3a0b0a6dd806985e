#pragma once

#include "platform/runtime/ipv4.h"
#include "protocol/control_datagram.h"
#include "protocol/peer_datagram.h"
#include "session/session_context.h"

namespace corvane {

// The peer table's life: peers from the server's announcements (at most kMaxPeers), the "ACK"
// openers, the liveness exchange every 10 seconds with the port it pins, goodbyes and expiry after
// more than 30 silent seconds. Each peer's path (PeerPath) follows what the exchange shows.
class Liveness {
 public:
  explicit Liveness(SessionContext& context) : c_(context) {}

  void HandleAnnouncement(const TControlDatagram& announcement);
  // The ACK timer's tick: a dgAlive to every port of every peer.
  void SendAliveToAll();
  void OnAlive(const TPeerDatagram& alive, const Endpoint& from);
  void OnLeave(const TPeerDatagram& leave);
  // A datagram of the peer at `index` came from `source`, one of its addresses.
  void Heard(std::size_t index, Ipv4 source);
  // A dgLeave to every peer, then the table and the member list are emptied.
  void LeaveAllPeers();
  // Drops the peers silent for more than 30 whole seconds and judges the paths of the others.
  void ExpirePeers();

 private:
  void AddPeer(const TControlDatagram& announcement);
  void Log(const char* action, const TClient& peer, std::int32_t port);

  SessionContext& c_;
};

}  // namespace corvane
