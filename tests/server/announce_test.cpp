// Announcements: kept per ClientID, passed on within a channel, members listed to newcomers,
// clients dropped by log-off or silence.
#include <gmock/gmock.h>

#include "server/server_fixture.h"

namespace corvane {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

class AnnounceTest : public ServerWorldTest {
 protected:
  void SetUp() override { StartServer(); }
};

TEST_F(AnnounceTest, PassesAnnouncementsBothWaysWithinOneChannel) {
  SimClient& a = AddRegisteredClient("111111111111");
  SimClient& b = AddRegisteredClient("222222222222");
  SimClient& c = AddRegisteredClient("333333333333");

  a.Announce(3, 5001, true);
  Settle();
  EXPECT_THAT(a.AnnouncedIds(), IsEmpty());  // alone on the channel

  b.Announce(3, 5002);
  c.Announce(4, 5003);
  Settle();
  EXPECT_THAT(a.AnnouncedIds(), ElementsAre("222222222222"));  // passed on
  EXPECT_THAT(b.AnnouncedIds(), ElementsAre("111111111111"));  // the member list
  EXPECT_THAT(c.AnnouncedIds(), IsEmpty());

  // What b learns of a: its fields, the address the server saw, no port spread.
  const TControlDatagram about_a = b.Received(TDatagramType::dgAnnounce).at(0);
  EXPECT_EQ(about_a.Version, "1.3");
  EXPECT_EQ(about_a.Channel, 3);
  EXPECT_EQ(about_a.UserName, "u111111111111");
  EXPECT_EQ(about_a.LanAddress, "203.0.113.1");
  EXPECT_EQ(about_a.PublicAddress, "203.0.113.1");
  EXPECT_EQ(about_a.PeerPort, 5001);
  EXPECT_EQ(about_a.PortSpread, 0);
  EXPECT_TRUE(about_a.EncryptedMode);

  // A keep-alive is passed on again; the announcer is not sent the list a second time.
  a.Clear();
  b.Clear();
  a.Announce(3, 5001, true);
  Settle();
  EXPECT_THAT(b.AnnouncedIds(), ElementsAre("111111111111"));
  EXPECT_THAT(a.AnnouncedIds(), IsEmpty());
  EXPECT_EQ(server_->ClientCount(), 3u);
  EXPECT_EQ(log_.Count("join "), 3u);
}

TEST_F(AnnounceTest, ChannelChangeLeavesTheOldChannel) {
  SimClient& a = AddRegisteredClient("111111111111");
  SimClient& b = AddRegisteredClient("222222222222");
  SimClient& c = AddRegisteredClient("333333333333");
  SimClient& d = AddRegisteredClient("444444444444");
  a.Announce(3);
  b.Announce(3);
  c.Announce(4);
  d.Announce(4);
  Settle();
  for (SimClient* client : {&a, &b, &c, &d}) client->Clear();

  a.Announce(4);
  Settle();
  EXPECT_THAT(a.AnnouncedIds(), UnorderedElementsAre("333333333333", "444444444444"));
  EXPECT_THAT(c.AnnouncedIds(), ElementsAre("111111111111"));
  EXPECT_THAT(b.AnnouncedIds(), IsEmpty());

  a.Clear();
  b.Announce(3);
  c.Announce(4);
  Settle();
  EXPECT_THAT(a.AnnouncedIds(), ElementsAre("333333333333"));
  EXPECT_EQ(a.Received(TDatagramType::dgAnnounce).at(0).Channel, 4);
}

TEST_F(AnnounceTest, SilentClientIsDroppedAfterThirtySecondsNotAt) {
  SimClient& a = AddRegisteredClient("111111111111");
  SimClient& b = AddRegisteredClient("222222222222");
  world_.RunFor(500ms);  // away from the server's one-second housekeeping ticks
  a.Announce(7);
  Settle();

  world_.RunFor(30s);
  b.Announce(7);
  Settle();
  EXPECT_THAT(a.AnnouncedIds(), ElementsAre("222222222222")) << "a is still there at 30 s";
  EXPECT_THAT(b.AnnouncedIds(), ElementsAre("111111111111"));
  EXPECT_EQ(log_.Count("leave "), 0u);

  // b keeps announcing; a stays silent and is gone a millisecond later.
  a.Clear();
  world_.RunFor(1ms);
  b.Announce(7);
  SimClient& c = AddRegisteredClient("333333333333");
  c.Announce(7);
  Settle();
  EXPECT_THAT(a.AnnouncedIds(), IsEmpty());
  EXPECT_THAT(c.AnnouncedIds(), ElementsAre("222222222222"));
  EXPECT_EQ(server_->ClientCount(), 2u);
  ASSERT_EQ(log_.Count("leave 111111111111"), 1u);
  EXPECT_EQ(log_.Count("silent for more than 30 s"), 1u);

  // With nobody asking, the housekeeping drops silent clients all the same.
  world_.RunFor(31s);
  EXPECT_EQ(server_->ClientCount(), 0u);
}

TEST_F(AnnounceTest, LogoffDropsTheClientOnlyFromItsOwnEndpoint) {
  SimClient& a = AddRegisteredClient("111111111111");
  SimClient& b = AddRegisteredClient("222222222222");
  a.Announce(2);
  b.Announce(2);
  Settle();

  // b says goodbye in a's name: not from the endpoint a announced from.
  b.SendControl(MakeLogoff("111111111111"));
  Settle();
  EXPECT_EQ(server_->ClientCount(), 2u);

  a.Logoff();
  Settle();
  EXPECT_EQ(server_->ClientCount(), 1u);
  EXPECT_EQ(log_.Count("leave 111111111111 \"u111111111111\" 203.0.113.1:1200 channel 2, "
                       "logged off, 1 online"),
            1u);
  a.Clear();
  b.Announce(2);
  Settle();
  EXPECT_THAT(a.AnnouncedIds(), IsEmpty());
  EXPECT_THAT(a.Raw(), IsEmpty()) << "log-off is not answered";
}

TEST_F(AnnounceTest, ClientIdAnnouncedFromAnotherHostIsIgnored) {
  SimClient& a = AddRegisteredClient("111111111111");
  SimClient& b = AddRegisteredClient("222222222222");
  SimClient& thief = AddRegisteredClient("999999999999");
  a.Announce(5, 5001);
  b.Announce(5, 5002);
  Settle();
  b.Clear();

  thief.SendControl(MakeAnnounce({.Channel = 5, .ClientID = "111111111111", .PeerPort = 6666}));
  Settle();
  EXPECT_THAT(b.AnnouncedIds(), IsEmpty());
  EXPECT_THAT(thief.Raw(), IsEmpty());

  a.Announce(5, 5001);
  Settle();
  ASSERT_EQ(b.Received(TDatagramType::dgAnnounce).size(), 1u);
  EXPECT_EQ(b.Received(TDatagramType::dgAnnounce).at(0).PeerPort, 5001);
}

TEST_F(AnnounceTest, LogLineShowsWireTextSafely) {
  SimClient& a = AddRegisteredClient("123456780123");
  a.SendControl(MakeAnnounce({.Channel = 1,
                              .ClientID = "123456780123",
                              .UserName = "evil\nleave \"x\"",
                              .PeerPort = 5000}));
  Settle();
  ASSERT_EQ(log_.lines.size(), 2u);  // "listening", then the join
  EXPECT_EQ(log_.lines[1],
            "join 123456780123 \"evil\\x0aleave \\x22x\\x22\" 203.0.113.1:1200 channel 1, "
            "1 online");
}

// A client that restarts within the silence limit announces a new ClientID from the same
// endpoint: its old record goes, so nobody is listed its old self. Another port of the same
// address is another client (behind one translator) and replaces nothing.
TEST_F(AnnounceTest, NewClientIdFromAHeldEndpointReplacesTheOldRecord) {
  SimClient& a = AddRegisteredClient("111111111111");
  SimClient& b = AddRegisteredClient("222222222222");
  a.Announce(3);
  b.Announce(3);
  Settle();
  a.Clear();

  b.SendControl(MakeAnnounce({.Channel = 3, .ClientID = "999999999999", .PeerPort = 5000}));
  Settle();
  EXPECT_EQ(server_->ClientCount(), 2u);
  EXPECT_EQ(log_.Count("leave 222222222222 \"u222222222222\" 203.0.113.2:1200 channel 3, "
                       "replaced by 999999999999, 1 online"),
            1u);
  EXPECT_THAT(a.AnnouncedIds(), ElementsAre("999999999999"));

  SimClient& c = AddRegisteredClient("333333333333");
  c.Announce(3);
  Settle();
  EXPECT_THAT(c.AnnouncedIds(), UnorderedElementsAre("111111111111", "999999999999"));
  b.Clear();
  c.Announce(3);
  Settle();
  EXPECT_THAT(b.AnnouncedIds(), ElementsAre("333333333333"));  // once, not once per record

  SimClient neighbour(b.Host(), "444444444444", "u4", kClientControlPort + 1);
  neighbour.Announce(3);
  Settle();
  EXPECT_EQ(server_->ClientCount(), 4u);
  EXPECT_EQ(log_.Count("replaced"), 1u);
  // The old ClientID coming back from its endpoint replaces the new one in turn.
  b.Announce(3);
  Settle();
  EXPECT_EQ(log_.Count("leave 999999999999"), 1u);
  EXPECT_EQ(server_->ClientCount(), 4u);
}

}  // namespace
}  // namespace corvane
