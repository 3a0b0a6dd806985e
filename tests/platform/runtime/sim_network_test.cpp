/*
 * Tests SimNetwork delivery between two public hosts: link delay, jitter, loss, duplication and
 * reordering from LinkProfile, plus binding rules, ephemeral ports, bound-address filtering, name
 * resolution, the datagram log and the send hook. Random effects draw from the world's seed, so
 * rates are checked against ranges, and RunExchange shows that one seed fixes the whole traffic.
 * SimInbox wraps a bound socket and records each arrival's text, source endpoint and time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/runtime/sim_world.h"
#include "platform/runtime/timer.h"
#include "sim_test_support.h"

namespace corvane {
namespace {

using std::chrono_literals::operator""ms;
using std::chrono_literals::operator""s;

Ipv4 Ip(std::string_view dotted) {
  return *ParseIpv4(dotted);
}

class SimNetworkTest : public testing::Test {
 protected:
  SimWorld world_{42};
  SimHost& alpha_ = world_.AddHost("alpha", "10.0.0.1");
  SimHost& beta_ = world_.AddHost("beta", "10.0.0.2");
};

TEST_F(SimNetworkTest, DatagramArrivesAfterTheLinkDelayFromTheSendersEndpoint) {
  // SetLink sets the alpha-to-beta direction only; with no jitter, 40 ms is the exact delay.
  world_.Network().SetLink(alpha_, beta_, LinkProfile{.delay = 40ms});
  SimInbox sender(alpha_, "", 0);
  SimInbox receiver(beta_, "", 5000);
  ASSERT_TRUE(sender.bound && receiver.bound);
  ASSERT_TRUE(sender.Send("hello", Endpoint{Ip("10.0.0.2"), 5000}));
  // At 39 ms nothing has arrived yet; the next 1 ms step reaches the delay.
  world_.RunFor(39ms);
  EXPECT_TRUE(receiver.arrivals.empty());
  world_.RunFor(1ms);
  ASSERT_EQ(receiver.arrivals.size(), 1u);
  EXPECT_EQ(receiver.arrivals[0].text, "hello");
  EXPECT_EQ(receiver.arrivals[0].at, 40ms);
  EXPECT_EQ(receiver.arrivals[0].from, sender.At());

  // The reverse direction has the default profile: no delay.
  ASSERT_TRUE(receiver.Send("back", receiver.arrivals[0].from));
  world_.RunFor(0ms);
  ASSERT_EQ(sender.arrivals.size(), 1u);
  EXPECT_EQ(sender.arrivals[0].from, receiver.At());
}

TEST_F(SimNetworkTest, SendNeedsABoundSocketAndAValidDestination) {
  auto unbound = alpha_.CreateUdpSocket();
  SimInbox bound(alpha_, "", 0);
  SimInbox receiver(beta_, "", 5000);
  const auto data = SimInbox::Bytes("x");
  EXPECT_FALSE(unbound->SendTo(data, Endpoint{Ip("10.0.0.2"), 5000}));
  EXPECT_FALSE(unbound->SendTo(data, "beta", 5000));
  // Port 0, address 0, an unknown name and an empty name are each refused at send time.
  EXPECT_FALSE(bound.Send("x", Endpoint{Ip("10.0.0.2"), 0}));
  EXPECT_FALSE(bound.Send("x", Endpoint{Ipv4{0}, 5000}));
  EXPECT_FALSE(bound.Send("x", "no-such-host", 5000));
  EXPECT_FALSE(bound.Send("x", "", 5000));
  // Name lookup ignores case.
  EXPECT_TRUE(bound.Send("by name", "BETA", 5000));
  EXPECT_TRUE(bound.Send("by address", "10.0.0.2", 5000));
  // Nothing lives at this address or this port: the send still succeeds, the datagram is lost.
  EXPECT_TRUE(bound.Send("nobody", Endpoint{Ip("10.0.0.9"), 5000}));
  EXPECT_TRUE(bound.Send("closed port", Endpoint{Ip("10.0.0.2"), 5001}));
  world_.RunFor(1s);
  ASSERT_EQ(receiver.arrivals.size(), 2u);
  EXPECT_EQ(receiver.arrivals[0].text, "by name");
  EXPECT_EQ(receiver.arrivals[1].text, "by address");
}

TEST_F(SimNetworkTest, BindRefusesTakenPortsAndForeignAddresses) {
  SimInbox first(alpha_, "", 1200);
  EXPECT_TRUE(first.bound);
  EXPECT_FALSE(SimInbox(alpha_, "", 1200).bound);
  // Naming the host's own address does not get past a port already held through an empty address.
  EXPECT_FALSE(SimInbox(alpha_, "10.0.0.1", 1200).bound);
  EXPECT_TRUE(SimInbox(beta_, "", 1200).bound);  // another host's port 1200
  EXPECT_FALSE(SimInbox(alpha_, "10.0.0.2", 1300).bound);
  EXPECT_FALSE(SimInbox(alpha_, "alpha", 1300).bound);
  EXPECT_TRUE(SimInbox(alpha_, "10.0.0.1", 1300).bound);
  EXPECT_TRUE(SimInbox(alpha_, "127.0.0.1", 1400).bound);
  EXPECT_TRUE(SimInbox(alpha_, "0.0.0.0", 1500).bound);
  EXPECT_FALSE(first.socket->Bind("", 1600));  // already bound

  // A closed port can be bound again.
  first.socket->Close();
  EXPECT_EQ(first.socket->LocalPort(), 0);
  EXPECT_TRUE(SimInbox(alpha_, "", 1200).bound);
  // The closed socket itself can bind again too.
  EXPECT_TRUE(first.socket->Bind("", 1200));
}

TEST_F(SimNetworkTest, PortZeroPicksDistinctFreeEphemeralPorts) {
  SimInbox taken(alpha_, "", 49153);
  SimInbox a(alpha_, "", 0);
  SimInbox b(alpha_, "", 0);
  ASSERT_TRUE(a.bound && b.bound);
  // Port 0 takes the lowest free port from 49152 upward, skipping 49153, which is taken.
  EXPECT_EQ(a.socket->LocalPort(), 49152);
  EXPECT_EQ(b.socket->LocalPort(), 49154);
}

TEST_F(SimNetworkTest, BoundAddressSelectsWhatASocketHears) {
  SimInbox local_only(alpha_, "127.0.0.1", 6000);
  SimInbox lan_only(alpha_, "10.0.0.1", 6001);
  SimInbox other(beta_, "", 0);
  SimInbox self(alpha_, "", 0);
  other.Send("remote", Endpoint{Ip("10.0.0.1"), 6000});
  other.Send("remote", Endpoint{Ip("10.0.0.1"), 6001});
  self.Send("loopback", "localhost", 6000);
  self.Send("loopback", Endpoint{Ip("127.0.0.1"), 6001});
  world_.RunFor(0ms);
  ASSERT_EQ(local_only.arrivals.size(), 1u);
  EXPECT_EQ(local_only.arrivals[0].text, "loopback");
  EXPECT_EQ(local_only.arrivals[0].from, (Endpoint{Ip("127.0.0.1"), self.socket->LocalPort()}));
  ASSERT_EQ(lan_only.arrivals.size(), 1u);
  EXPECT_EQ(lan_only.arrivals[0].text, "remote");
}

TEST_F(SimNetworkTest, HandlerMayCloseItsSocketAndExceptionsAreSwallowed) {
  SimInbox sender(alpha_, "", 0);
  auto receiver = beta_.CreateUdpSocket();
  ASSERT_TRUE(receiver->Bind("", 7000));
  int calls = 0;
  receiver->SetReceiveHandler([&](std::span<const std::uint8_t>, const Endpoint&) {
    // The first datagram throws and the second closes the socket, so the remaining two are never
    // handled and calls stays at 2.
    if (++calls == 1) throw std::runtime_error("bad datagram");
    receiver.reset();
  });
  for (int i = 0; i < 4; ++i) sender.Send("x", Endpoint{Ip("10.0.0.2"), 7000});
  world_.RunFor(0ms);
  EXPECT_EQ(calls, 2);
}

TEST_F(SimNetworkTest, LossStaysNearItsRate) {
  world_.Network().SetDefaultLink(LinkProfile{.delay = 20ms, .loss = 0.2});
  SimInbox sender(alpha_, "", 0);
  SimInbox receiver(beta_, "", 5000);
  for (int i = 0; i < 5000; ++i) {
    world_.Schedule(Millis(i), [&] { sender.Send("v", receiver.At()); });
  }
  world_.RunFor(6s);
  // 4000 expected; the bounds are about seven standard deviations wide.
  EXPECT_GT(receiver.arrivals.size(), 3800u);
  EXPECT_LT(receiver.arrivals.size(), 4200u);
}

TEST_F(SimNetworkTest, DuplicatesArriveTwiceAndAreLogged) {
  world_.Network().SetDefaultLink(LinkProfile{.delay = 5ms, .jitter = 5ms, .duplicate = 0.25});
  world_.Network().KeepLog(true);
  SimInbox sender(alpha_, "", 0);
  SimInbox receiver(beta_, "", 5000);
  for (int i = 0; i < 400; ++i) sender.Send(std::to_string(i), receiver.At());
  world_.RunFor(1s);
  const auto& log = world_.Network().Log();
  ASSERT_EQ(log.size(), 400u);
  const auto doubled =
      std::count_if(log.begin(), log.end(), [](const SimDatagram& d) { return d.copies == 2; });
  // 25% of 400 is 100 expected duplicates; the range allows for chance.
  EXPECT_GT(doubled, 60);
  EXPECT_LT(doubled, 140);
  // Each duplicated datagram arrives twice, hence 400 plus the doubled count.
  EXPECT_EQ(receiver.arrivals.size(), 400u + static_cast<std::size_t>(doubled));
  for (const auto& arrival : receiver.arrivals) {
    // All sends are at time 0, so a 5 ms delay plus up to 5 ms jitter puts every arrival between 5
    // and 10 ms.
    EXPECT_GE(arrival.at, 5ms);
    EXPECT_LE(arrival.at, 10ms);
  }
}

int CountInversions(const std::vector<SimInbox::Arrival>& arrivals) {
  int inversions = 0;
  for (std::size_t i = 1; i < arrivals.size(); ++i) {
    // Counts adjacent pairs whose numbers go down, i.e. places where a later send arrived first.
    if (std::stoi(arrivals[i].text) < std::stoi(arrivals[i - 1].text)) ++inversions;
  }
  return inversions;
}

TEST_F(SimNetworkTest, ReorderingHoldsSomeDatagramsBack) {
  SimInbox sender(alpha_, "", 0);
  SimInbox receiver(beta_, "", 5000);
  auto send_stream = [&] {
    for (int i = 0; i < 200; ++i) {
      // One send every 10 ms for 2 s; the 3 s run leaves room for delay and holds.
      world_.Schedule(Millis(10 * i), [&, i] { sender.Send(std::to_string(i), receiver.At()); });
    }
    world_.RunFor(3s);
  };
  world_.Network().SetDefaultLink(LinkProfile{.delay = 30ms});
  send_stream();
  ASSERT_EQ(receiver.arrivals.size(), 200u);
  EXPECT_EQ(CountInversions(receiver.arrivals), 0);  // a fixed delay keeps the order

  receiver.arrivals.clear();
  // A datagram held 25 ms extra falls behind those sent 10 and 20 ms after it.
  world_.Network().SetDefaultLink(LinkProfile{.delay = 30ms, .reorder = 0.1, .reorder_hold = 25ms});
  send_stream();
  ASSERT_EQ(receiver.arrivals.size(), 200u);
  EXPECT_GT(CountInversions(receiver.arrivals), 5);
}

// A small exchange over a bad network; returns everything that was sent.
std::vector<SimDatagram> RunExchange(std::uint64_t seed) {
  SimWorld world(seed);
  SimHost& a = world.AddHost("a", "10.0.0.1");
  SimHost& b = world.AddHost("b", "10.0.0.2");
  world.Network().SetDefaultLink(
      LinkProfile{.delay = 10ms, .jitter = 20ms, .loss = 0.1, .duplicate = 0.05, .reorder = 0.05});
  world.Network().KeepLog(true);
  SimInbox ping(a, "", 0);
  SimInbox pong(b, "", 7000);
  // b answers every datagram; a sends one every 29 ms.
  pong.socket->SetReceiveHandler([&](std::span<const std::uint8_t> data, const Endpoint& from) {
    // Echoes each datagram straight back to its source, so traffic flows both ways.
    pong.socket->SendTo(data, from);
  });
  TTimer timer(a, 29ms, true);
  int n = 0;
  timer.OnTimer = [&] { ping.Send(std::to_string(n++), pong.At()); };
  world.RunFor(5s);
  return world.Network().Log();
}

TEST(SimNetworkDeterminismTest, SameSeedSameTrafficOtherSeedOther) {
  const auto first = RunExchange(1234);
  const auto second = RunExchange(1234);
  const auto other = RunExchange(4321);
  EXPECT_GT(first.size(), 300u);
  // The logs must match entry by entry for the same seed and differ for another.
  EXPECT_EQ(first, second);
  EXPECT_NE(first, other);
}

TEST_F(SimNetworkTest, NamesResolveThroughTheWorld) {
  // AddName adds an alias; lookups ignore case, "localhost" gives loopback and dotted literals
  // pass through unchanged.
  world_.AddName("server.example", "10.0.0.2");
  EXPECT_EQ(alpha_.LocalHostName(), "alpha");
  struct Case {
    std::string name;
    std::optional<Ipv4> address;
  };
  const Case cases[] = {
      {"alpha", Ip("10.0.0.1")},
      {"Beta", Ip("10.0.0.2")},
      {"server.example", Ip("10.0.0.2")},
      {"SERVER.example", Ip("10.0.0.2")},
      {"localhost", Ip("127.0.0.1")},
      {"192.0.2.7", Ip("192.0.2.7")},
      {"gamma", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(alpha_.ResolveIpv4(c.name), c.address) << c.name;

  EXPECT_THROW(world_.AddName("beta", "10.0.0.9"), std::invalid_argument);
  EXPECT_THROW(world_.AddHost("server.example", "10.0.0.9"), std::invalid_argument);
  EXPECT_THROW(world_.AddHost("gamma", "10.0.0.1"), std::invalid_argument);
  EXPECT_THROW(world_.AddHost("gamma", "10.0.0"), std::invalid_argument);
  EXPECT_THROW(world_.AddHost("gamma", "127.0.0.2"), std::invalid_argument);
}

TEST_F(SimNetworkTest, SendHookSeesEveryDatagram) {
  std::vector<std::string> seen;
  world_.Network().SetSendHook([&](const SimDatagram& d) {
    seen.push_back(d.from_host + ">" + FormatIpv4(d.to.address) + ":" +
                   std::string(d.bytes.begin(), d.bytes.end()) + "/" + std::to_string(d.copies));
  });
  SimInbox sender(alpha_, "", 0);
  SimInbox receiver(beta_, "", 5000);
  sender.Send("one", receiver.At());
  sender.Send("two", Endpoint{Ip("10.9.9.9"), 1});
  EXPECT_EQ(seen, std::vector<std::string>({"alpha>10.0.0.2:one/1", "alpha>10.9.9.9:two/0"}));
}

}  // namespace
}  // namespace corvane
