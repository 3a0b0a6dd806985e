// Each peer's path as the liveness exchange shows it (direct, on the LAN, one way, none) and
// since when, as corvane-headless --paths prints it.
#include <algorithm>
#include <charconv>
#include <cstdio>

#include "headless/path_report.h"
#include "world/world_fixture.h"

namespace corvane {
namespace {

class PathTest : public WorldTest {
 protected:
  PathTest() { StartServer(); }
  ~PathTest() override {
    clients_.clear();
    reports_.clear();
  }

  // The "Path" lines the client prints from now on, without the "Path " word.
  const std::vector<std::string>& Record(WorldClient& client) {
    auto& lines = *printed_.emplace_back(std::make_unique<std::vector<std::string>>());
    auto& report = *reports_.emplace_back(std::make_unique<PathReport>(
        client.core->Views().members,
        [&lines](std::string_view, std::string_view value) { lines.emplace_back(value); }));
    client.core->Views().changes.AddListener(
        [&report](std::string_view what, std::string_view value) {
          report.OnViewChange(what, value);
        });
    return lines;
  }

  static std::string Line(std::string_view alias, std::string_view state, Millis since) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*s: %.*s since %.3f", static_cast<int>(alias.size()),
                  alias.data(), static_cast<int>(state.size()), state.data(),
                  static_cast<double>(since.count()) / 1000.0);
    return text;
  }
  // The time of the first line "<alias>: <state> since <time>".
  static Millis Since(const std::vector<std::string>& lines, std::string_view alias,
                      std::string_view state) {
    const std::string head = std::string(alias) + ": " + std::string(state) + " since ";
    for (const std::string& line : lines) {
      if (!line.starts_with(head)) continue;
      double seconds = -1;
      std::from_chars(line.data() + head.size(), line.data() + line.size(), seconds);
      return Millis(static_cast<long long>(seconds * 1000 + 0.5));
    }
    ADD_FAILURE() << "no line " << head;
    return Millis(-1);
  }

  // When the liveness datagrams of `from` that got through to `to` arrived: the first at or
  // after `after`, or the last.
  Millis AliveArrival(const WorldClient& from, const Endpoint& to, Millis after, bool last) {
    std::optional<Millis> found;
    for (const SimDatagram& d : Sent(from.host, 0, TDatagramType::dgAlive)) {
      if (d.to != to || d.copies == 0 || d.time + kDelay < after) continue;
      found = d.time + kDelay;
      if (!last) break;
    }
    EXPECT_TRUE(found) << "no liveness datagram of " << from.host.Name();
    return found.value_or(Millis(-1));
  }
  static Endpoint PeerEndpoint(WorldClient& client) {
    return {client.host.Address(), PeerPortOf(client)};
  }

  static constexpr Millis kDelay = 20ms;  // the default link's

  std::vector<std::unique_ptr<std::vector<std::string>>> printed_;
  std::vector<std::unique_ptr<PathReport>> reports_;
};

TEST_F(PathTest, PeersOnTheInternetAreDirectAndPeersBehindTheSameTranslatorOnTheLan) {
  // The translator gives alice's peer socket its own port number as public port, bob's
  // another: bob reaches alice at her LAN address at once, alice reaches bob once his first
  // liveness datagram has shown her his own port.
  SimNat& home = world_.AddNat("203.0.113.50", {.first_port = 49152});
  WorldClient& a = AddClient("alice", "192.168.1.10", &home);
  const auto& alice = Record(a);
  WorldClient& b = AddClient("bob", "192.168.1.11", &home);
  const auto& bob = Record(b);
  WorldClient& c = AddClient("carol", "203.0.113.7");
  const auto& carol = Record(c);
  world_.RunFor(45s);
  ASSERT_EQ(a.core->Sys().PeerPort, PeerPortOf(a));
  ASSERT_NE(b.core->Sys().PeerPort, PeerPortOf(b));

  // Heard from their own addresses on the LAN, from the translator's across the internet.
  const Endpoint alice_public{home.PublicAddress(),
                              static_cast<std::uint16_t>(a.core->Sys().PeerPort)};
  const Endpoint bob_public{home.PublicAddress(),
                            static_cast<std::uint16_t>(b.core->Sys().PeerPort)};
  const auto arrival = [&](const WorldClient& from, const Endpoint& to,
                           const std::vector<std::string>& lines, std::string_view alias) {
    return AliveArrival(from, to, Since(lines, alias, "waiting"), false);
  };
  EXPECT_EQ(Since(alice, "bob", "LAN"), arrival(b, PeerEndpoint(a), alice, "bob"));
  EXPECT_EQ(Since(bob, "alice", "LAN"), arrival(a, PeerEndpoint(b), bob, "alice"));
  EXPECT_GT(Since(bob, "alice", "LAN"), Since(alice, "bob", "LAN"));
  EXPECT_EQ(Since(alice, "carol", "direct"), arrival(c, alice_public, alice, "carol"));
  EXPECT_EQ(Since(bob, "carol", "direct"), arrival(c, bob_public, bob, "carol"));
  EXPECT_EQ(Since(carol, "alice", "direct"), arrival(a, PeerEndpoint(c), carol, "alice"));
  EXPECT_EQ(Since(carol, "bob", "direct"), arrival(b, PeerEndpoint(c), carol, "bob"));
  // Each peer listed, then heard: two lines each, nothing else.
  for (const auto* lines : {&alice, &bob, &carol}) EXPECT_EQ(lines->size(), 4u);
}

TEST_F(PathTest, APeerWhoseDatagramsDoNotGetThroughIsOneWayUntilTheyDo) {
  WorldClient& a = AddClient("alice", "203.0.113.5");
  const auto& alice = Record(a);
  WorldClient& b = AddClient("bob", "203.0.113.6");
  const auto& bob = Record(b);
  world_.Network().SetLink(b.host, a.host, {.loss = 1});
  world_.RunFor(60s);

  // Alice keeps hearing of bob from the server and sending to him, and never hears him.
  const Millis listed = Since(alice, "bob", "waiting");
  EXPECT_EQ(alice, (std::vector<std::string>{Line("bob", "waiting", listed),
                                             Line("bob", "one way", listed + 25s)}));
  // Bob hears alice: from his side the path is direct.
  EXPECT_EQ(bob,
            (std::vector<std::string>{
                Line("alice", "waiting", Since(bob, "alice", "waiting")),
                Line("alice", "direct",
                     AliveArrival(a, PeerEndpoint(b), Since(bob, "alice", "waiting"), false))}));

  const Millis mended = world_.Now();
  world_.Network().SetLink(b.host, a.host, {.delay = kDelay});
  world_.RunFor(15s);
  EXPECT_EQ(alice.back(), Line("bob", "direct", AliveArrival(b, PeerEndpoint(a), mended, false)));
  EXPECT_EQ(alice.size(), 3u);
  EXPECT_EQ(bob.size(), 2u);
}

TEST_F(PathTest, APeerThatFallsSilentHasNoPathUntilItExpires) {
  WorldClient& a = AddClient("alice", "203.0.113.5");
  const auto& alice = Record(a);
  WorldClient& b = AddClient("bob", "203.0.113.6");
  world_.RunFor(45s);
  ASSERT_EQ(a.core->Views().members.Path(0).state, PathState::Direct);

  // Bob's host drops off the network: neither alice nor the server hears from it again.
  world_.Network().SetLink(b.host, a.host, {.loss = 1});
  world_.Network().SetLink(b.host, server_host_, {.loss = 1});
  const Millis last_heard = AliveArrival(b, PeerEndpoint(a), 0ms, true);
  world_.RunFor(last_heard + 26s - world_.Now());
  // Never one way: the server stopped announcing bob when alice stopped hearing him.
  ASSERT_EQ(alice.size(), 3u);
  EXPECT_EQ(alice[2], Line("bob", "none", last_heard + 25s));
  EXPECT_EQ(LineOf(a, "bob"), "bob");
  world_.RunFor(10s);
  EXPECT_EQ(LineOf(a, "bob"), "");  // expired after more than 30 silent seconds
}

}  // namespace
}  // namespace corvane
