#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/runtime/ipv4.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/sim_event_queue.h"

namespace corvane {

class SimNat;
class SimUdpSocket;
class SimWorld;

// One host of a simulated world, and the Runtime of the program that runs on it: its
// clock is the world's virtual clock, its sockets live in the world's network, names
// resolve through the world's name table. Made by SimWorld::AddHost and owned by the
// world; the timers and sockets made here must be gone before the world is.
class SimHost : public Runtime {
 public:
  SimHost(SimWorld& world, std::string name, Ipv4 address, SimNat* nat);
  ~SimHost() override;
  SimHost(const SimHost&) = delete;
  SimHost& operator=(const SimHost&) = delete;

  Millis now() const override;
  void post(std::function<void()> work) override;
  // Runs this host's events that are due at the current virtual time and were pending
  // when the outermost of the nested calls began.
  void processEvents() override;
  // Steps the whole world (the other hosts included) until this host has run an event or
  // `max_wait` of virtual time has passed. This host's idle step does not run meanwhile.
  void processEvents(Millis max_wait) override;
  // Runs after each batch of events at one virtual time in which this host had work.
  void setIdleStep(std::function<void()> step) override;

  // Posted like post(), without allocating.
  std::unique_ptr<PostedEvent> CreatePostedEvent(std::function<void()> work) override;
  std::unique_ptr<TimerSource> CreateTimerSource(std::function<void()> fire) override;
  std::unique_ptr<UdpSocket> CreateUdpSocket() override;

  std::string LocalHostName() const override { return name_; }
  std::optional<Ipv4> ResolveIpv4(std::string_view host) override;
  // The host's own address.
  std::optional<Ipv4> OutboundAddress() override { return address_; }

  const std::string& Name() const { return name_; }
  // The host's own address: on its LAN when it sits behind a translator.
  Ipv4 Address() const { return address_; }
  // The translator in front of the host, or null for a host on the public network.
  SimNat* Nat() const { return nat_; }
  // The address hosts outside its LAN see it at.
  Ipv4 PublicAddress() const;
  SimWorld& World() const { return world_; }

  // Work for this host at virtual time `at` (now when it lies in the past).
  SimEventQueue::Key Schedule(Millis at, std::function<void()> task);
  void Cancel(const SimEventQueue::Key& key);

  // The socket table, used by the simulated sockets and the network. BindSocket takes
  // address 0 for every address of the host and port 0 for a free port from 49152 up; it
  // returns the bound port, or nullopt when the port is taken or none is free.
  std::optional<std::uint16_t> BindSocket(SimUdpSocket& socket, Ipv4 address, std::uint16_t port);
  void UnbindSocket(std::uint16_t port);
  // Hands a datagram that arrived for `to` to the socket bound there; dropped when none is.
  void Deliver(const Endpoint& to, const Endpoint& from, std::span<const std::uint8_t> data);

 private:
  friend class SimWorld;

  struct Binding {
    SimUdpSocket* socket;
    Ipv4 address;
  };

  SimWorld& world_;
  std::string name_;
  Ipv4 address_;
  SimNat* nat_;
  SimEventQueue queue_;
  // Set when the host has run an event since its last idle step; a new host starts awake,
  // as a program's loop goes idle once when it starts.
  bool awake_ = true;
  std::function<void()> idle_step_;
  bool idle_step_replaced_ = false;  // setIdleStep was called while the idle step ran
  // While processEvents runs: the first sequence number it leaves for later.
  std::optional<std::uint64_t> processing_limit_;
  // Events of this host run so far, and the depth of waits in processEvents(max_wait).
  std::uint64_t events_run_ = 0;
  int waiting_ = 0;
  std::map<std::uint16_t, Binding> sockets_;
  std::uint16_t next_ephemeral_port_ = 49152;
};

}  // namespace corvane
