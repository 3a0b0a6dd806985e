/*
 * Charges each outgoing datagram against token buckets kept per destination address before handing
 * it to the socket, and records when each destination was first and last sent to so that recent
 * destinations can also be held to the smaller bucket. Sweep ages both buckets and the contact
 * table.
 */
#include "server/outbound_budget.h"

namespace corvane {

OutboundBudget::OutboundBudget(Limits settled, Limits fresh, Millis fresh_period, Millis memory,
                               std::size_t capacity)
    : settled_(settled.rate, settled.burst, capacity),
      fresh_(fresh.rate, fresh.burst, capacity),
      fresh_period_(fresh_period),
      memory_(memory),
      capacity_(capacity) {}

bool OutboundBudget::Send(UdpSocket& socket, std::span<const std::uint8_t> datagram,
                          const Endpoint& to, Ipv4 local, Millis now, bool extra) {
  // IsFresh is evaluated first, so every send records the contact even when extra is false; only
  // an extra datagram to a fresh address spends a fresh_ token.
  if (IsFresh(to.address, now) && extra && !fresh_.Take(to.address, now)) return false;
  if (!settled_.Take(to.address, now)) return false;
  return socket.SendFrom(datagram, to, local);
}

bool OutboundBudget::IsFresh(Ipv4 address, Millis now) {
  const auto found = contacts_.find(address);
  if (found == contacts_.end()) {
    // With the table full the address is not stored, so it stays fresh on every later send.
    if (contacts_.size() < capacity_) contacts_.emplace(address, Contact{now, now});
    return true;
  }
  found->second.last = now;
  return now - found->second.first < fresh_period_;
}

void OutboundBudget::Sweep(Millis now) {
  settled_.Sweep(now);
  fresh_.Sweep(now);
  std::erase_if(contacts_, [&](const auto& entry) { return now - entry.second.last > memory_; });
}

}  // namespace corvane
