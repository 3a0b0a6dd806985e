#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/runtime/ipv4.h"
#include "platform/runtime/udp_socket.h"

namespace corvane {

using Millis = std::chrono::milliseconds;

// A one-shot or periodic schedule entry, owned by a TTimer. Made by Runtime::CreateTimerSource.
// The fire callback may stop, restart or destroy the source.
class TimerSource {
 public:
  virtual ~TimerSource() = default;
  // (Re)starts the period from now; fires every `interval` until Stop. An interval of zero
  // or less stops the source instead.
  virtual void Start(Millis interval) = 0;
  virtual void Stop() = 0;
};

// A piece of work made once and posted to the loop again and again, for work that recurs at
// audio rate: posting it allocates nothing. Made by Runtime::CreatePostedEvent; it must be
// gone before its runtime is. The work may post, cancel or destroy its own event.
class PostedEvent {
 public:
  // Drops a queued run.
  virtual ~PostedEvent() = default;
  // Queues one run on the loop after the events already pending; nothing more while a run
  // is queued already (the work then runs once for all of those posts).
  virtual void Post() = 0;
  // Drops a queued run; nothing when none is queued.
  virtual void Cancel() = 0;
  // True from Post until the run begins or is cancelled.
  virtual bool Pending() const = 0;
};

// The event loop and the operating system as the session sees them: the one place where
// time, sockets and name resolution come from. Everything runs on the loop's thread.
// Every callback the loop invokes (timers, socket handlers, posted work, the idle step)
// runs inside a handler that swallows exceptions, so a failed step never ends the session.
class Runtime {
 public:
  virtual ~Runtime() = default;

  // Monotonic time since an arbitrary start.
  virtual Millis now() const = 0;
  // Runs `work` on the loop after the events already pending. A callable too big for
  // std::function's inline buffer costs a heap allocation per call: work that recurs at
  // audio rate uses a PostedEvent instead.
  virtual void post(std::function<void()> work) = 0;
  // A reusable event that runs `work` each time it is posted. The runtimes of this program
  // post it without allocating; this default posts through post() and allocates each time.
  virtual std::unique_ptr<PostedEvent> CreatePostedEvent(std::function<void()> work);
  // Runs the events that are pending now, from inside a handler. Re-entrant: a handler
  // that runs here may call it again.
  virtual void processEvents() = 0;
  // Runs the events that are pending now; when none is, waits up to `max_wait` for the next
  // one and runs what is due then. For a step that must wait for an answer without spinning.
  // The idle step does not run inside it. Re-entrant like processEvents().
  virtual void processEvents(Millis max_wait) = 0;
  // Runs `step` each time the loop has drained its queue (once per idle period, never in
  // a busy loop). Replaces the previous idle step; an empty function removes it.
  virtual void setIdleStep(std::function<void()> step) = 0;

  virtual std::unique_ptr<TimerSource> CreateTimerSource(std::function<void()> fire) = 0;
  virtual std::unique_ptr<UdpSocket> CreateUdpSocket() = 0;

  // This host's name, and the first IPv4 address a name resolves to.
  virtual std::string LocalHostName() const = 0;
  virtual std::optional<Ipv4> ResolveIpv4(std::string_view host) = 0;
  // The same without holding the loop while a name server is asked: `done` gets the answer
  // on the loop's thread. An answer that needs no wait (a dotted address, a name of the
  // simulated network) may come before the call returns; this default always answers so,
  // through ResolveIpv4.
  virtual void ResolveIpv4Async(std::string host, std::function<void(std::optional<Ipv4>)> done);
  // The address of this host's interface that reaches the network (the one a datagram to a
  // public address would leave from), found without sending anything; nullopt when there is
  // no such interface.
  virtual std::optional<Ipv4> OutboundAddress() = 0;
};

}  // namespace corvane
