// Registration, the port probe and liveness over a network that loses 30 % of all datagrams
// in every direction.
#include "world/world_fixture.h"

namespace corvane {
namespace {

class LossyNetworkTest : public WorldTest {
 protected:
  LossyNetworkTest() {
    world_.Network().SetDefaultLink({.delay = 20ms, .loss = 0.3});
    StartServer();
  }
  // Every client in `group` lists exactly the others of the group.
  static bool ListEachOther(const std::vector<WorldClient*>& group) {
    for (const WorldClient* c : group) {
      if (c->Members().size() != group.size() - 1) return false;
      for (const WorldClient* other : group) {
        if (other != c && LineOf(*c, other->host.Name()).empty()) return false;
      }
    }
    return true;
  }

  WorldClient& a_ = AddClient("alice", "203.0.113.5");
  WorldClient& b_ = AddClient("bob", "203.0.113.7");
  WorldClient& c_ = AddClient("carol", "198.18.4.2");
};

TEST_F(LossyNetworkTest, RegistrationProbeAndLivenessConverge) {
  const std::vector<WorldClient*> all{&a_, &b_, &c_};
  ASSERT_TRUE(world_.RunUntil([&] { return ListEachOther(all); }, 90s));
  for (WorldClient* c : all) {
    SCOPED_TRACE(c->host.Name());
    EXPECT_EQ(c->core->Sys().PublicAddress.view(), FormatIpv4(c->host.Address()));  // registered
    EXPECT_EQ(c->core->Sys().PeerPort, PeerPortOf(*c));  // the probe was answered
  }

  // Five minutes: a peer missing from a list now and then comes back within seconds.
  Millis missing{0}, longest{0}, since{0};
  for (int second = 0; second < 300; ++second) {
    world_.RunFor(1s);
    if (ListEachOther(all)) {
      since = Millis(0);
      continue;
    }
    missing += 1s;
    since += 1s;
    longest = std::max(longest, since);
  }
  EXPECT_LE(missing, 15s);
  EXPECT_LE(longest, 12s);
  for (const WorldClient* c : all) EXPECT_EQ(c->notices.firewall_warning, 0);

  // Carol falls off the network without a word: she leaves both lists for good (the server
  // forgets her too, or its announcements would bring her back), and the other two go on
  // listing each other.
  for (SimHost* other : {&a_.host, &b_.host, &server_host_}) {
    world_.Network().SetLink(c_.host, *other, {.loss = 1});
    world_.Network().SetLink(*other, c_.host, {.loss = 1});
  }
  world_.RunFor(75s);
  EXPECT_TRUE(ListEachOther({&a_, &b_}));
}

}  // namespace
}  // namespace corvane
