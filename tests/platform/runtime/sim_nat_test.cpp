/*
 * Tests SimNat address translation: how a host behind a translator appears to public hosts, which
 * inbound datagrams the translator lets back in, and how names and addresses are scoped to a LAN.
 * The fixture adds two public hosts; MakeHome then places two LAN hosts behind a translator with
 * the chosen NatBehaviour. SimInbox binds a socket on a host and records what arrives, so each
 * test reads delivery straight from its arrivals.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/runtime/sim_world.h"
#include "sim_test_support.h"

namespace corvane {
namespace {

using std::chrono_literals::operator""ms;

// Dereferences the parse result unchecked, so only well-formed dotted literals may be passed.
Ipv4 Ip(std::string_view dotted) {
  return *ParseIpv4(dotted);
}

// A server and a stranger on the public network, and a home LAN behind a translator.
class SimNatTest : public testing::Test {
 protected:
  void MakeHome(NatBehaviour behaviour) {
    nat_ = &world_.AddNat("203.0.113.1", behaviour);
    home_ = &world_.AddHost("home", "192.168.1.2", nat_);
    flatmate_ = &world_.AddHost("flatmate", "192.168.1.3", nat_);
  }

  SimWorld world_{3};
  SimHost& server_ = world_.AddHost("server", "198.51.100.1");
  SimHost& stranger_ = world_.AddHost("stranger", "198.51.100.2");
  SimNat* nat_ = nullptr;
  SimHost* home_ = nullptr;
  SimHost* flatmate_ = nullptr;
};

TEST_F(SimNatTest, ConeTranslatorShowsOnePublicPortAndLetsAnyoneIn) {
  // With the default behaviour, the test expects one public port, 40000, reused for every
  // destination and open to any sender.
  MakeHome({});
  SimInbox client(*home_, "", 1200);
  SimInbox control(server_, "", 7733);
  SimInbox probe(server_, "", 7732);
  SimInbox stranger(stranger_, "", 0);
  client.Send("register", "server", 7733);
  client.Send("probe", "server", 7732);
  world_.RunFor(0ms);
  ASSERT_EQ(control.arrivals.size(), 1u);
  ASSERT_EQ(probe.arrivals.size(), 1u);
  const Endpoint outside = control.arrivals[0].from;
  EXPECT_EQ(outside, (Endpoint{Ip("203.0.113.1"), 40000}));
  EXPECT_EQ(probe.arrivals[0].from, outside);

  control.Send("welcome", outside);
  stranger.Send("hello", outside);
  // 40001 has no mapping, so this datagram is dropped and the client sees only two arrivals.
  stranger.Send("wrong port", Endpoint{Ip("203.0.113.1"), 40001});
  world_.RunFor(0ms);
  ASSERT_EQ(client.arrivals.size(), 2u);
  EXPECT_EQ(client.arrivals[0].text, "welcome");
  EXPECT_EQ(client.arrivals[0].from, control.At());
  EXPECT_EQ(client.arrivals[1].text, "hello");
}

TEST_F(SimNatTest, SymmetricTranslatorMapsPerDestinationAndFiltersStrangers) {
  // Endpoint-dependent mapping gives each destination its own public port counting from
  // first_port, 50000 then 50001; port-restricted filtering admits only the exact endpoint a
  // mapping was made for.
  MakeHome({.mapping = NatBehaviour::Mapping::kEndpointDependent,
            .filtering = NatBehaviour::Filtering::kPortRestricted,
            .first_port = 50000});
  SimInbox client(*home_, "", 0);
  SimInbox control(server_, "", 7733);
  SimInbox probe(server_, "", 7732);
  SimInbox stranger(stranger_, "", 0);
  client.Send("a", control.At());
  client.Send("b", probe.At());
  client.Send("c", control.At());
  world_.RunFor(0ms);
  ASSERT_EQ(control.arrivals.size(), 2u);
  ASSERT_EQ(probe.arrivals.size(), 1u);
  EXPECT_EQ(control.arrivals[0].from, (Endpoint{Ip("203.0.113.1"), 50000}));
  EXPECT_EQ(control.arrivals[1].from, control.arrivals[0].from);
  EXPECT_EQ(probe.arrivals[0].from, (Endpoint{Ip("203.0.113.1"), 50001}));

  // Only the endpoint a mapping was made for gets back in through it.
  control.Send("reply", control.arrivals[0].from);
  // Same server address but port 7732, which differs from the mapping's destination port 7733, so
  // it is filtered out.
  probe.Send("wrong mapping", control.arrivals[0].from);
  stranger.Send("unsolicited", control.arrivals[0].from);
  world_.RunFor(0ms);
  ASSERT_EQ(client.arrivals.size(), 1u);
  EXPECT_EQ(client.arrivals[0].text, "reply");
}

TEST_F(SimNatTest, AddressRestrictedFilterAdmitsAnyPortOfAKnownAddress) {
  // Address-restricted filtering admits any port of an address the client has sent to, but not an
  // address it never contacted.
  MakeHome({.filtering = NatBehaviour::Filtering::kAddressRestricted});
  SimInbox client(*home_, "", 0);
  SimInbox control(server_, "", 7733);
  SimInbox probe(server_, "", 7732);
  SimInbox stranger(stranger_, "", 0);
  client.Send("register", control.At());
  world_.RunFor(0ms);
  const Endpoint outside = control.arrivals.at(0).from;
  probe.Send("other port, same address", outside);
  stranger.Send("unknown address", outside);
  world_.RunFor(0ms);
  ASSERT_EQ(client.arrivals.size(), 1u);
  EXPECT_EQ(client.arrivals[0].text, "other port, same address");
}

TEST_F(SimNatTest, HostsOnOneLanMeetByLanAddressButNotThroughThePublicOne) {
  MakeHome({});
  SimInbox a(*home_, "", 5000);
  SimInbox b(*flatmate_, "", 5000);
  a.Send("lan", Endpoint{Ip("192.168.1.3"), 5000});
  b.Send("maps the flatmate to public port 40000", "server", 7733);
  world_.RunFor(0ms);
  // Reaching the flatmate through its public mapping from inside the LAN is not delivered; only
  // the direct LAN datagram arrives, with a's LAN endpoint as its source.
  a.Send("hairpin", Endpoint{Ip("203.0.113.1"), 40000});
  world_.RunFor(0ms);
  ASSERT_EQ(b.arrivals.size(), 1u);
  EXPECT_EQ(b.arrivals[0].text, "lan");
  EXPECT_EQ(b.arrivals[0].from, a.At());
}

TEST_F(SimNatTest, NamesAndAddressesAreScopedToTheLan) {
  MakeHome({});
  EXPECT_EQ(home_->ResolveIpv4("flatmate"), Ip("192.168.1.3"));
  EXPECT_EQ(home_->ResolveIpv4("home"), Ip("192.168.1.2"));
  // From the public side, "home" resolves to its translator's public address.
  EXPECT_EQ(server_.ResolveIpv4("home"), Ip("203.0.113.1"));
  EXPECT_EQ(home_->PublicAddress(), Ip("203.0.113.1"));

  // Another LAN may reuse the same private addresses; the public network may not clash.
  SimNat& office = world_.AddNat("203.0.113.2");
  // A second translator may reuse the same private address for its own LAN.
  EXPECT_NO_THROW(world_.AddHost("office", "192.168.1.2", &office));
  // Within one LAN a private address can be held by only one host.
  EXPECT_THROW(world_.AddHost("lodger", "192.168.1.3", nat_), std::invalid_argument);
  // A public host cannot take a translator's public address, nor can a translator take a public
  // host's.
  EXPECT_THROW(world_.AddHost("public", "203.0.113.1"), std::invalid_argument);
  EXPECT_THROW(world_.AddNat("198.51.100.1"), std::invalid_argument);
}

}  // namespace
}  // namespace corvane
