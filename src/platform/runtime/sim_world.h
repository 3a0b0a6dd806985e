#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/ipv4.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/sim_event_queue.h"
#include "platform/runtime/sim_host.h"
#include "platform/runtime/sim_nat.h"
#include "platform/runtime/sim_network.h"

namespace corvane {

// A deterministic world for whole-system tests: simulated hosts on one virtual clock, an
// in-memory network between them and one seeded generator for everything random. Events of
// all hosts run one at a time in order of virtual time, then of insertion; time only moves
// when nothing is left to run earlier, so minutes of virtual time pass in milliseconds and
// the same test with the same seed gives the same result.
//
// After each batch of events at one virtual time has run, every host that had work in it
// runs its idle step once.
class SimWorld {
 public:
  explicit SimWorld(std::uint64_t seed);
  ~SimWorld();
  SimWorld(const SimWorld&) = delete;
  SimWorld& operator=(const SimWorld&) = delete;

  // An address translator with the given public address, for AddHost. Throws
  // std::invalid_argument for a bad or already used address.
  SimNat& AddNat(std::string_view public_address, NatBehaviour behaviour = {});
  // A host with a unique name and an address that is unique on its LAN (the public network
  // when `nat` is null). Its name resolves to its address on its LAN and to its public
  // address elsewhere. Throws std::invalid_argument for a bad or already used name or address.
  SimHost& AddHost(std::string name, std::string_view address, SimNat* nat = nullptr);
  // One more name that resolves to `address` everywhere (for instance a server's built-in
  // host name). Throws std::invalid_argument when the name is taken or the address is bad.
  void AddName(std::string name, std::string_view address);
  // What `name` resolves to for a program on `asking`: dotted addresses as they are,
  // "localhost", then names added here, then host names; nullopt otherwise. Case-insensitive.
  std::optional<Ipv4> Resolve(const SimHost& asking, std::string_view name) const;

  SimNetwork& Network() { return network_; }
  std::mt19937_64& Random() { return random_; }
  const std::vector<std::unique_ptr<SimHost>>& Hosts() const { return hosts_; }
  const std::vector<std::unique_ptr<SimNat>>& Nats() const { return nats_; }

  Millis Now() const { return now_; }
  // Runs everything due up to Now() + duration; the clock then stands there.
  void RunFor(Millis duration);
  // Runs until `done` holds (checked before the first event and after each) or `limit` of
  // virtual time has passed; returns whether `done` holds. The clock stands at the event
  // that made `done` true.
  bool RunUntil(const std::function<bool()>& done, Millis limit);
  // Test script work at Now() + delay, run by the world, not by any host.
  void Schedule(Millis delay, std::function<void()> task);

  // Used by hosts: the next key in insertion order, and the body of SimHost::processEvents.
  SimEventQueue::Key MakeKey(Millis at);
  void ProcessEventsOf(SimHost& host);
  // The body of SimHost::processEvents(max_wait): runs the host's pending events, and when
  // there are none, steps the world (every host, the world's own work, idle steps of the
  // other hosts) until the host has run one or `max_wait` has passed. Unlike RunFor it may
  // be called from inside a run; the clock may then pass the end of the outer run.
  void WaitForEventsOf(SimHost& host, Millis max_wait);

 private:
  bool Step(Millis end);
  bool RunIdleSteps();
  bool AddressInUse(Ipv4 address, const SimNat* nat) const;
  bool NameInUse(std::string_view name) const;

  Millis now_{0};
  std::uint64_t next_sequence_ = 0;
  bool running_ = false;
  std::mt19937_64 random_;
  SimEventQueue queue_;
  std::vector<std::unique_ptr<SimNat>> nats_;
  std::vector<std::unique_ptr<SimHost>> hosts_;
  std::map<std::string, Ipv4> names_;
  SimNetwork network_;
};

}  // namespace corvane
