#pragma once

#include "platform/runtime/ipv4.h"
#include "protocol/peer_datagram.h"
#include "protocol/profile_datagram.h"

namespace corvane {

// Peer socket traffic that later parts of the client act on: voice, text chat and
// profiles. Called under the session lock, with the datagram already checked by the
// receive rules; the source endpoint is the one the datagram came from.
class PeerDatagramHooks {
 public:
  virtual ~PeerDatagramHooks() = default;
  virtual void OnVoice(const TPeerDatagram& /*datagram*/, const Endpoint& /*from*/) {}
  virtual void OnText(const TPeerDatagram& /*datagram*/, const Endpoint& /*from*/) {}
  virtual void OnProfileRequest(const TPeerDatagram& /*datagram*/, const Endpoint& /*from*/) {}
  virtual void OnProfile(const TProfileDatagram& /*profile*/, const Endpoint& /*from*/) {}
};

}  // namespace corvane
