/*
 * Routes each simulated datagram from a sending socket to a receiving host and schedules its
 * delivery there. Send asks FindRoute for the receiving host, the endpoint it arrives at and the
 * source the receiver sees. It then draws from the link profile how many copies arrive and when,
 * and queues one Deliver per copy on the receiver. Last, it reports the send to the hook and the
 * log. Every draw consumes output of the world's one generator, so the order of draws shapes a
 * seeded run.
 */
#include "platform/runtime/sim_network.h"

#include "platform/runtime/sim_host.h"
#include "platform/runtime/sim_nat.h"
#include "platform/runtime/sim_world.h"

namespace corvane {
namespace {

bool IsLoopback(Ipv4 address) {
  return (address.value >> 24) == 127;
}

constexpr Ipv4 kLoopback{0x7F000001};

}  // namespace

void SimNetwork::SetLink(const SimHost& from, const SimHost& to, const LinkProfile& profile) {
  links_[{&from, &to}] = profile;
}

// Profiles are kept per direction, so one set for (a, b) does not cover (b, a). Without an entry,
// a host sending to itself gets the default-constructed perfect profile, and every other pair gets
// default_link_.
const LinkProfile& SimNetwork::Link(const SimHost& from, const SimHost& to) const {
  static const LinkProfile kPerfect;
  const auto found = links_.find({&from, &to});
  if (found != links_.end()) return found->second;
  return &from == &to ? kPerfect : default_link_;
}

void SimNetwork::Send(SimHost& sender, std::uint16_t local_port, const Endpoint& to,
                      std::span<const std::uint8_t> data, Ipv4 local) {
  const Endpoint own{sender.Address(), local_port};
  const std::optional<Route> route = FindRoute(sender, local_port, to, local);
  // This stays 0 when there is no route, so the record of an unroutable datagram shows no copies.
  int copies = 0;
  if (route) {
    const LinkProfile& link = Link(sender, *route->host);
    copies = DrawCopies(link);
    for (int copy = 0; copy < copies; ++copy) {
      SimHost* receiver = route->host;
      // Each copy draws its own delay, so duplicates may arrive at different times. The payload is
      // copied into the task because the span only lives for this call.
      receiver->Schedule(world_.Now() + DrawDelay(link),
                         [receiver, at = route->to, from = route->seen_from,
                          bytes = std::vector<std::uint8_t>(data.begin(), data.end())] {
                           receiver->Deliver(at, from, bytes);
                         });
    }
  }
  // The record and its second payload copy are built only when something observes sends.
  if (!hook_ && !keep_log_) return;
  SimDatagram sent{world_.Now(), sender.Name(),
                   own,          route ? route->seen_from : own,
                   to,           std::vector<std::uint8_t>(data.begin(), data.end()),
                   copies};
  if (hook_) hook_(sent);
  if (keep_log_) log_.push_back(std::move(sent));
}

std::optional<SimNetwork::Route> SimNetwork::FindRoute(SimHost& sender, std::uint16_t local_port,
                                                       const Endpoint& to, Ipv4 local) {
  // Loopback traffic never leaves the sender. It arrives at `to` from the sender's own port, using
  // the requested loopback source or else 127.0.0.1.
  if (IsLoopback(to.address)) {
    return Route{&sender, to, Endpoint{IsLoopback(local) ? local : kLoopback, local_port}};
  }
  const Endpoint own{sender.Address(), local_port};
  SimNat* const lan = sender.Nat();
  for (const auto& host : world_.Hosts()) {
    // Same LAN, or the public network when lan is null: the datagram keeps its untranslated
    // source.
    if (host->Nat() == lan && host->Address() == to.address) return Route{host.get(), to, own};
  }

  // Leaving the LAN: the translator gives the datagram its public source.
  Endpoint source = own;
  if (lan != nullptr) {
    // No hairpinning: a datagram sent to the sender's own translator's public address is dropped.
    if (to.address == lan->PublicAddress()) return std::nullopt;
    const auto public_port = lan->Outbound(own, to);
    if (!public_port) return std::nullopt;
    source = Endpoint{lan->PublicAddress(), *public_port};
  }
  for (const auto& host : world_.Hosts()) {
    if (host->Nat() == nullptr && host->Address() == to.address) {
      return Route{host.get(), to, source};
    }
  }
  // Otherwise the destination must be a translator's public address. Inbound checks the mapping
  // and the filter against the translated source.
  for (const auto& nat : world_.Nats()) {
    if (nat->PublicAddress() != to.address) continue;
    const auto inside = nat->Inbound(to.port, source);
    if (!inside) return std::nullopt;
    for (const auto& host : world_.Hosts()) {
      if (host->Nat() == nat.get() && host->Address() == inside->address) {
        return Route{host.get(), *inside, source};
      }
    }
    // The mapping names an inside address that no host on that LAN has, so the datagram is
    // dropped.
    return std::nullopt;
  }
  return std::nullopt;
}

int SimNetwork::DrawCopies(const LinkProfile& link) {
  // Draws happen only for the properties a link has, so a perfect network leaves the
  // generator to the rest of the test.
  if (link.loss > 0 && DrawUnit() < link.loss) return 0;
  // Loss is drawn first, so a lost datagram is never also duplicated. With loss 0.1 and duplicate
  // 0.05, a first draw of 0.07 drops it; otherwise a second draw below 0.05 gives two copies.
  if (link.duplicate > 0 && DrawUnit() < link.duplicate) return 2;
  return 1;
}

Millis SimNetwork::DrawDelay(const LinkProfile& link) {
  Millis delay = link.delay;
  if (link.jitter > Millis(0)) {
    // Uniform over 0..jitter inclusive: a jitter of 20 ms takes the value modulo 21, giving 0 to
    // 20 ms.
    delay += Millis(static_cast<Millis::rep>(world_.Random()() %
                                             static_cast<std::uint64_t>(link.jitter.count() + 1)));
  }
  // Holding some datagrams back lets later ones overtake them.
  if (link.reorder > 0 && DrawUnit() < link.reorder) delay += link.reorder_hold;
  return delay;
}

double SimNetwork::DrawUnit() {
  // 53 random bits as a double in [0, 1), the same on every standard library.
  return static_cast<double>(world_.Random()() >> 11) * 0x1.0p-53;
}

}  // namespace corvane
