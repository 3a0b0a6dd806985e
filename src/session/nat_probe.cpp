/*
 * Sends the probe to the server on each Stun tick until a reply stops the timer and stores the
 * public port, and records the firewall warning's check box.
 */
#include "session/nat_probe.h"

#include "protocol/client_datagrams.h"

namespace corvane {

void NatProbe::StunTick() {
  const auto to = c_.server.Probe();
  if (to) c_.audio.SendTo(MakeProbeRequest(), *to);
}

void NatProbe::OnProbeReply(const TPeerDatagram& reply) {
  EnableTimer(c_.timers.Stun, false);
  c_.sys.PeerPort = reply.PeerPort;
  c_.sys.AnnounceCounter = 20;
}

void NatProbe::CloseFirewallMessage(bool dont_show_again,
                                    const std::function<void()>& save_settings) {
  c_.sys.FirewallMsg = !dont_show_again;
  if (save_settings) save_settings();
}

}  // namespace corvane
