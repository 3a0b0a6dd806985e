#pragma once

#include <functional>

#include "protocol/peer_datagram.h"
#include "session/session_context.h"

namespace corvane {

// The NAT probe: a dgProbe from the peer socket to the server's probe port once a second
// until the server tells the public port it saw; and the close operation of the firewall
// warning.
class NatProbe {
 public:
  explicit NatProbe(SessionContext& context) : c_(context) {}

  // The Stun timer's tick.
  void StunTick();
  // A dgProbe reply from the server's probe port.
  void OnProbeReply(const TPeerDatagram& reply);
  // The firewall warning's close button: FirewallMsg := not ticked, then the settings are
  // saved by `save_settings`.
  void CloseFirewallMessage(bool dont_show_again, const std::function<void()>& save_settings);

 private:
  SessionContext& c_;
};

}  // namespace corvane
