/*
 * Tests that PeerTable keeps MemberListModel's lines, selection and path marks aligned with its
 * peers through inserts and removals. It also tests member-line key marks, the choice of peer
 * destination, and the bounds of the port spread.
 */
#include "session/peer_table.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

std::unique_ptr<TClient> MakePeer(std::string id, std::string name = "p") {
  auto peer = std::make_unique<TClient>();
  peer->ClientID = id;
  peer->UserName = name;
  return peer;
}

TEST(PeerTableTest, FindPeerIsExactAndTheListStaysIndexForIndex) {
  ViewChanges changes;
  MemberListModel members(changes);
  PeerTable table(members);
  // Each insert goes to index 0, so the final order is cid, bob, ann. That puts bob at index 1.
  // FindPeer matches only the full id, so a shorter prefix gives -1.
  table.Insert(0, MakePeer("111111111111", "ann"), "ann");
  table.Insert(0, MakePeer("222222222222", "bob"), "bob;1");
  table.Insert(0, MakePeer("333333333333", "cid"), "cid");
  EXPECT_EQ(table.FindPeer("222222222222"), 1);
  EXPECT_EQ(table.FindPeer("22222222222"), -1);
  EXPECT_EQ(table.FindPeer(""), -1);
  members.SetSelected(2);  // ann

  // Each line's path mark stays with its peer too.
  for (std::size_t i = 0; i < table.Count(); ++i) {
    table.At(i).Path = PeerPath(Millis(0));
    // Peer i is heard at (i + 1) seconds. Only index 2 (ann) is heard over the LAN, which is why
    // ann later shows Lan since 3000 ms.
    table.At(i).Path.Heard(Millis(1000 * (i + 1)), i == 2);
    table.UpdatePath(i, Millis(5000));
  }

  // Removing bob moves ann to index 1, and both the selection and the path mark move with her.
  table.Remove(1);
  EXPECT_EQ(members.Lines(), (std::vector<std::string>{"cid", "ann"}));
  EXPECT_EQ(members.Selected(), 1);  // still ann
  for (std::size_t i = 0; i < table.Count(); ++i) {
    EXPECT_EQ(MemberLineAlias(members.Lines()[i]), table.At(i).UserName.view());
    EXPECT_EQ(members.Path(i), table.At(i).Path.Mark());
  }
  EXPECT_EQ(members.Path(1), (PathMark{PathState::Lan, Millis(3000)}));
  table.Clear();
  EXPECT_EQ(table.Count(), 0u);
  EXPECT_TRUE(members.Lines().empty());
}

TEST(PeerTableTest, MemberLinesCarryTheKeyMark) {
  EXPECT_EQ(MemberLine("bob", TKeyMark::None), "bob");
  EXPECT_EQ(MemberLine("bob", TKeyMark::Match), "bob;1");
  EXPECT_EQ(MemberLine("bob", TKeyMark::Mismatch), "bob;2");
  EXPECT_EQ(MemberLinePicture("bob;2"), 2);
  EXPECT_EQ(MemberLinePicture("bob"), 0);
}

struct DestinationCase {
  const char* own_public;
  const char* peer_public;
  const char* peer_lan;
  std::optional<Ipv4> expected;
};

TEST(PeerTableTest, DestinationIsTheLanAddressBehindTheSamePublicAddress) {
  // A peer sharing our public address is reached on its LAN address. Otherwise its public address
  // is used. When neither side knows its public address, the LAN address is used. A public address
  // that is not a dotted IPv4 gives no destination.
  const std::vector<DestinationCase> cases = {
      {"203.0.113.50", "203.0.113.50", "192.168.1.11", ParseIpv4("192.168.1.11")},
      {"203.0.113.50", "198.51.100.7", "10.0.0.7", ParseIpv4("198.51.100.7")},
      {"", "", "10.0.0.7", ParseIpv4("10.0.0.7")},  // neither knows its public address yet
      {"203.0.113.50", "evil.example", "10.0.0.7", std::nullopt},  // never looked up
  };
  for (const DestinationCase& c : cases) {
    TClient peer;
    peer.PublicAddress = c.peer_public;
    peer.LanAddress = c.peer_lan;
    EXPECT_EQ(PeerDestination(peer, c.own_public), c.expected) << c.peer_public;
  }
}

TEST(PeerTableTest, PortsOfTheSpreadStayWithinValidPortsAndTheCap) {
  const auto ports = [](std::int32_t port, std::int32_t spread) {
    TClient peer;
    peer.Port = port;
    peer.PortSpread = spread;
    std::vector<std::uint16_t> out;
    ForEachPeerPort(peer, [&](std::uint16_t p) { out.push_back(p); });
    return out;
  };
  // A spread n yields ports port to port+n. A negative spread yields none. The list stops at 65535
  // and is capped at kMaxPortSpread + 1 ports. A port of 0 or INT32_MAX yields nothing.
  EXPECT_EQ(ports(5000, 2), (std::vector<std::uint16_t>{5000, 5001, 5002}));
  EXPECT_EQ(ports(5000, 0), (std::vector<std::uint16_t>{5000}));
  EXPECT_TRUE(ports(5000, -1).empty());
  EXPECT_EQ(ports(65534, 5), (std::vector<std::uint16_t>{65534, 65535}));
  EXPECT_EQ(ports(5000, INT32_MAX).size(), static_cast<std::size_t>(kMaxPortSpread + 1));
  EXPECT_EQ(ports(INT32_MAX, INT32_MAX).size(), 0u);
  EXPECT_TRUE(ports(0, 0).empty());
}

}  // namespace
}  // namespace corvane
