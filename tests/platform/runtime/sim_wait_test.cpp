/*
 * Tests what a host's processEvents does when it is called from inside one of its own handlers in
 * a simulated world. Other hosts and virtual time keep moving during the wait. The wait returns
 * once this host has work or the wait runs out, and work that is already pending runs without
 * waiting. A last check covers the outbound address of a host behind a NAT.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/runtime/sim_world.h"
#include "platform/runtime/timer.h"
#include "platform/runtime/udp_socket.h"

namespace corvane {
namespace {

using std::chrono_literals::operator""ms;

std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

class SimWaitTest : public testing::Test {
 protected:
  SimWorld world_{3};
  SimHost& alpha_ = world_.AddHost("alpha", "10.0.0.1");
  SimHost& beta_ = world_.AddHost("beta", "10.0.0.2");
  std::string trace_;
};

// A handler on alpha waits for an answer that needs beta's work: the world steps on, the
// answer arrives inside the wait, and alpha's idle step waits for the handler to return.
TEST_F(SimWaitTest, WaitInsideAHandlerRunsOtherHostsUntilThisHostHasWork) {
  // With 40 ms each way, beta's echo reaches alpha at 40 + 40 = 80 ms, which is the time answered
  // must hold.
  world_.Network().SetDefaultLink(LinkProfile{.delay = 40ms});
  auto a = alpha_.CreateUdpSocket();
  auto b = beta_.CreateUdpSocket();
  ASSERT_TRUE(a->Bind("", 1000));
  ASSERT_TRUE(b->Bind("", 2000));
  b->SetReceiveHandler([&](std::span<const std::uint8_t> data, const Endpoint& from) {
    trace_ += 'b';
    b->SendTo(data, from);
  });
  a->SetReceiveHandler([&](std::span<const std::uint8_t>, const Endpoint&) { trace_ += 'a'; });
  alpha_.setIdleStep([&] { trace_ += 'i'; });
  // Settles the setup work before the trace is cleared, so that only the posted handler's run
  // shows.
  world_.RunFor(0ms);
  trace_.clear();

  Millis answered{-1};
  alpha_.post([&] {
    a->SendTo(Bytes("ping"), Endpoint{beta_.Address(), 2000});
    trace_ += '(';
    // The expected trace "(ba)i" means beta's echo and alpha's receive handler both run inside
    // this wait, while alpha's idle step runs only after the handler returns.
    alpha_.processEvents(1000ms);
    answered = world_.Now();
    trace_ += ')';
  });
  world_.RunFor(0ms);
  EXPECT_EQ(trace_, "(ba)i");
  EXPECT_EQ(answered, 80ms);
}

TEST_F(SimWaitTest, WaitWithoutEventsLetsTheVirtualTimePass) {
  Millis after{-1};
  alpha_.post([&] {
    // Nothing is queued on any host, so the wait uses its whole 500 ms of virtual time.
    alpha_.processEvents(500ms);
    after = world_.Now();
  });
  world_.RunFor(0ms);
  EXPECT_EQ(after, 500ms);
}

TEST_F(SimWaitTest, PendingEventsRunWithoutWaiting) {
  TTimer tick(alpha_, 100ms, true);
  tick.OnTimer = [&] { trace_ += 't'; };
  alpha_.post([&] {
    alpha_.post([&] { trace_ += 'p'; });
    // This call runs the already-posted 'p' and returns without waiting, so the virtual clock is
    // still at 0.
    alpha_.processEvents(1000ms);
    trace_ += '|';
    alpha_.processEvents(1000ms);  // nothing pending: waits for the timer
    trace_ += '|';
  });
  world_.RunFor(0ms);
  EXPECT_EQ(trace_, "p|t|");
  EXPECT_EQ(world_.Now(), 100ms);
}

TEST_F(SimWaitTest, OutboundAddressIsTheHostsOwnAddress) {
  SimNat& nat = world_.AddNat("203.0.113.1");
  SimHost& inside = world_.AddHost("inside", "192.168.1.5", &nat);
  // A host behind a NAT reports its own private address, not the NAT's public one.
  EXPECT_EQ(inside.OutboundAddress(), ParseIpv4("192.168.1.5"));
  EXPECT_EQ(alpha_.OutboundAddress(), ParseIpv4("10.0.0.1"));
}

}  // namespace
}  // namespace corvane
