#include "platform/runtime/sim_world.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace corvane {
namespace {

constexpr Ipv4 kLoopback{0x7F000001};

bool SameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

std::string Lowered(std::string_view name) {
  std::string lowered(name);
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lowered;
}

Ipv4 HostAddress(std::string_view dotted) {
  const auto address = ParseIpv4(dotted);
  if (!address || address->value == 0 || (address->value >> 24) == 127) {
    throw std::invalid_argument("not a host address: " + std::string(dotted));
  }
  return *address;
}

void RunTask(const std::function<void()>& task) {
  try {
    task();
  } catch (...) {
    // A failed step never ends the run, as in the real event loop.
  }
}

// Marks the world as running for one RunFor or RunUntil; they do not nest.
class RunScope {
 public:
  explicit RunScope(bool& running) : running_(running) {
    if (running_) throw std::logic_error("SimWorld runs are not re-entrant");
    running_ = true;
  }
  ~RunScope() { running_ = false; }
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;

 private:
  bool& running_;
};

}  // namespace

SimWorld::SimWorld(std::uint64_t seed) : random_(seed), network_(*this) {}

SimWorld::~SimWorld() = default;

SimNat& SimWorld::AddNat(std::string_view public_address, NatBehaviour behaviour) {
  const Ipv4 address = HostAddress(public_address);
  if (AddressInUse(address, nullptr)) {
    throw std::invalid_argument("address in use: " + std::string(public_address));
  }
  nats_.push_back(std::make_unique<SimNat>(address, behaviour));
  return *nats_.back();
}

SimHost& SimWorld::AddHost(std::string name, std::string_view address, SimNat* nat) {
  const Ipv4 ip = HostAddress(address);
  if (name.empty() || NameInUse(name)) throw std::invalid_argument("name in use: " + name);
  if (AddressInUse(ip, nat)) {
    throw std::invalid_argument("address in use: " + std::string(address));
  }
  hosts_.push_back(std::make_unique<SimHost>(*this, std::move(name), ip, nat));
  return *hosts_.back();
}

void SimWorld::AddName(std::string name, std::string_view address) {
  const auto ip = ParseIpv4(address);
  if (!ip) throw std::invalid_argument("not an address: " + std::string(address));
  if (name.empty() || NameInUse(name)) throw std::invalid_argument("name in use: " + name);
  names_.emplace(Lowered(name), *ip);
}

std::optional<Ipv4> SimWorld::Resolve(const SimHost& asking, std::string_view name) const {
  if (name.empty()) return std::nullopt;
  if (const auto dotted = ParseIpv4(name)) return dotted;
  if (SameName(name, "localhost")) return kLoopback;
  if (const auto found = names_.find(Lowered(name)); found != names_.end()) return found->second;
  for (const auto& host : hosts_) {
    if (!SameName(host->Name(), name)) continue;
    return host->Nat() == asking.Nat() ? host->Address() : host->PublicAddress();
  }
  return std::nullopt;
}

bool SimWorld::AddressInUse(Ipv4 address, const SimNat* nat) const {
  const bool host_clash = std::any_of(hosts_.begin(), hosts_.end(), [&](const auto& host) {
    return host->Nat() == nat && host->Address() == address;
  });
  // On the public network a host and a translator may not share an address.
  const bool nat_clash =
      nat == nullptr && std::any_of(nats_.begin(), nats_.end(),
                                    [&](const auto& n) { return n->PublicAddress() == address; });
  return host_clash || nat_clash;
}

bool SimWorld::NameInUse(std::string_view name) const {
  return SameName(name, "localhost") || names_.contains(Lowered(name)) ||
         std::any_of(hosts_.begin(), hosts_.end(),
                     [&](const auto& host) { return SameName(host->Name(), name); });
}

void SimWorld::RunFor(Millis duration) {
  RunScope scope(running_);
  const Millis end = now_ + std::max(duration, Millis(0));
  while (Step(end)) {
  }
  now_ = std::max(now_, end);
}

bool SimWorld::RunUntil(const std::function<bool()>& done, Millis limit) {
  RunScope scope(running_);
  if (done()) return true;
  const Millis end = now_ + std::max(limit, Millis(0));
  while (Step(end)) {
    if (done()) return true;
  }
  now_ = std::max(now_, end);
  return done();
}

void SimWorld::Schedule(Millis delay, std::function<void()> task) {
  queue_.Add(MakeKey(now_ + std::max(delay, Millis(0))), std::move(task));
}

SimEventQueue::Key SimWorld::MakeKey(Millis at) {
  return {at, next_sequence_++};
}

void SimWorld::ProcessEventsOf(SimHost& host) {
  // Only what was pending when the outermost call began, so that a handler that posts work
  // and lets events run can neither keep the loop going for ever nor recurse without end.
  const bool outermost = !host.processing_limit_;
  const std::uint64_t limit = outermost ? next_sequence_ : *host.processing_limit_;
  host.processing_limit_ = limit;
  while (const auto next = host.queue_.Next()) {
    if (next->time > now_ || next->sequence >= limit) break;
    const std::function<void()> task = host.queue_.TakeNext();
    host.awake_ = true;
    ++host.events_run_;
    RunTask(task);
  }
  if (outermost) host.processing_limit_.reset();
}

void SimWorld::WaitForEventsOf(SimHost& host, Millis max_wait) {
  const Millis deadline = now_ + std::max(max_wait, Millis(0));
  const std::uint64_t before = host.events_run_;
  ++host.waiting_;
  try {
    ProcessEventsOf(host);
    while (host.events_run_ == before) {
      if (!Step(deadline)) {
        now_ = std::max(now_, deadline);
        break;
      }
    }
  } catch (...) {
    --host.waiting_;
    throw;
  }
  --host.waiting_;
}

bool SimWorld::Step(Millis end) {
  SimEventQueue* queue = &queue_;
  SimHost* owner = nullptr;
  std::optional<SimEventQueue::Key> next = queue_.Next();
  for (const auto& host : hosts_) {
    const auto candidate = host->queue_.Next();
    if (candidate && (!next || *candidate < *next)) {
      next = candidate;
      queue = &host->queue_;
      owner = host.get();
    }
  }
  // The batch at the current time has drained: the hosts that worked in it go idle.
  if ((!next || next->time > now_) && RunIdleSteps()) return true;
  if (!next || next->time > end) return false;

  now_ = next->time;
  const std::function<void()> task = queue->TakeNext();
  if (owner != nullptr) {
    owner->awake_ = true;
    ++owner->events_run_;
  }
  RunTask(task);
  return true;
}

bool SimWorld::RunIdleSteps() {
  bool any = false;
  // By index: an idle step may add hosts.
  for (std::size_t i = 0; i < hosts_.size(); ++i) {
    SimHost& host = *hosts_[i];
    // A host that waits inside a handler goes idle only when that handler has returned.
    if (!host.awake_ || host.waiting_ > 0) continue;
    host.awake_ = false;
    any = true;
    if (!host.idle_step_) continue;
    // The step runs out of the host, not from a copy (a copy may allocate, after every batch),
    // and goes back unless it replaced itself meanwhile.
    std::function<void()> step = std::move(host.idle_step_);
    host.idle_step_ = nullptr;
    host.idle_step_replaced_ = false;
    RunTask(step);
    if (!host.idle_step_replaced_) host.idle_step_ = std::move(step);
  }
  return any;
}

}  // namespace corvane
