#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/runtime/sim_host.h"

namespace corvane::test_support {

// A runtime that hands everything to a simulated host, but keeps the defaults of Runtime
// itself (CreatePostedEvent, ResolveIpv4Async): a test derives from it to change one piece.
class ForwardingRuntime : public Runtime {
 public:
  explicit ForwardingRuntime(SimHost& host) : host_(host) {}
  Millis now() const override { return host_.now(); }
  void post(std::function<void()> work) override { host_.post(std::move(work)); }
  void processEvents() override { host_.processEvents(); }
  void processEvents(Millis max_wait) override { host_.processEvents(max_wait); }
  void setIdleStep(std::function<void()> step) override { host_.setIdleStep(std::move(step)); }
  std::unique_ptr<TimerSource> CreateTimerSource(std::function<void()> fire) override {
    return host_.CreateTimerSource(std::move(fire));
  }
  std::unique_ptr<UdpSocket> CreateUdpSocket() override { return host_.CreateUdpSocket(); }
  std::string LocalHostName() const override { return host_.LocalHostName(); }
  std::optional<Ipv4> ResolveIpv4(std::string_view host) override {
    return host_.ResolveIpv4(host);
  }
  std::optional<Ipv4> OutboundAddress() override { return host_.OutboundAddress(); }

 private:
  SimHost& host_;
};

}  // namespace corvane::test_support
