/*
 * Answers the program's Runtime calls through its world (time, stepping and name lookup) and keeps
 * its own event queue, which posted work, timers and sockets fill through Schedule, plus a port
 * table that simulated sockets bind into and the network delivers through.
 */
#include "platform/runtime/sim_host.h"

#include <algorithm>

#include "platform/runtime/sim_nat.h"
#include "platform/runtime/sim_posted_event.h"
#include "platform/runtime/sim_timer_source.h"
#include "platform/runtime/sim_udp_socket.h"
#include "platform/runtime/sim_world.h"

namespace corvane {
namespace {

constexpr std::uint16_t kFirstEphemeralPort = 49152;

// True for any value whose top eight bits are 127, such as 0x7F000001.
bool IsLoopback(Ipv4 address) {
  return (address.value >> 24) == 127;
}

}  // namespace

SimHost::SimHost(SimWorld& world, std::string name, Ipv4 address, SimNat* nat)
    : world_(world), name_(std::move(name)), address_(address), nat_(nat) {}

SimHost::~SimHost() = default;

Millis SimHost::now() const {
  return world_.Now();
}

void SimHost::post(std::function<void()> work) {
  Schedule(world_.Now(), std::move(work));
}

void SimHost::processEvents() {
  world_.ProcessEventsOf(*this);
}

void SimHost::processEvents(Millis max_wait) {
  world_.WaitForEventsOf(*this, max_wait);
}

void SimHost::setIdleStep(std::function<void()> step) {
  idle_step_ = std::move(step);
  idle_step_replaced_ = true;
}

std::unique_ptr<PostedEvent> SimHost::CreatePostedEvent(std::function<void()> work) {
  return std::make_unique<SimPostedEvent>(*this, std::move(work));
}

std::unique_ptr<TimerSource> SimHost::CreateTimerSource(std::function<void()> fire) {
  return std::make_unique<SimTimerSource>(*this, std::move(fire));
}

std::unique_ptr<UdpSocket> SimHost::CreateUdpSocket() {
  return std::make_unique<SimUdpSocket>(*this);
}

std::optional<Ipv4> SimHost::ResolveIpv4(std::string_view host) {
  return world_.Resolve(*this, host);
}

Ipv4 SimHost::PublicAddress() const {
  return nat_ != nullptr ? nat_->PublicAddress() : address_;
}

SimEventQueue::Key SimHost::Schedule(Millis at, std::function<void()> task) {
  // A time in the past is raised to now, and the world's key adds a sequence number, so two posts
  // at the same virtual time run in the order they were made.
  const SimEventQueue::Key key = world_.MakeKey(std::max(at, world_.Now()));
  queue_.Add(key, std::move(task));
  return key;
}

void SimHost::Cancel(const SimEventQueue::Key& key) {
  queue_.Cancel(key);
}

std::optional<std::uint16_t> SimHost::BindSocket(SimUdpSocket& socket, Ipv4 address,
                                                 std::uint16_t port) {
  // Only the wildcard 0, the host's own address or a loopback address can be bound; the public
  // address of its translator cannot.
  if (address.value != 0 && address != address_ && !IsLoopback(address)) return std::nullopt;
  if (port == 0) {
    // Ephemeral ports are handed out round the range, as an operating system does.
    for (int tries = 0; tries <= 0xFFFF - kFirstEphemeralPort; ++tries) {
      const std::uint16_t candidate = next_ephemeral_port_;
      next_ephemeral_port_ =
          candidate == 0xFFFF ? kFirstEphemeralPort : static_cast<std::uint16_t>(candidate + 1);
      if (!sockets_.contains(candidate)) {
        port = candidate;
        break;
      }
    }
    if (port == 0) return std::nullopt;
  }
  // Fails for an explicit port already in the table, whatever address it was bound to.
  if (!sockets_.emplace(port, Binding{&socket, address}).second) return std::nullopt;
  return port;
}

void SimHost::UnbindSocket(std::uint16_t port) {
  sockets_.erase(port);
}

void SimHost::Deliver(const Endpoint& to, const Endpoint& from,
                      std::span<const std::uint8_t> data) {
  const auto found = sockets_.find(to.port);
  if (found == sockets_.end()) return;
  const Binding& binding = found->second;
  // A socket bound to one address ignores datagrams for its port at another, e.g. one bound to
  // loopback drops those sent to the host's own address.
  if (binding.address.value != 0 && binding.address != to.address) return;
  binding.socket->Receive(data, from, to.address);
}

}  // namespace corvane
