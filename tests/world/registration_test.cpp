// Registration, announcements, the control socket's sources, the start-up failures.
#include "protocol/client_datagrams.h"
#include "protocol/server_datagrams.h"
#include "world/world_fixture.h"

namespace corvane {
namespace {

// With nobody at the server address, the client sends a register request every 2 s and stops after
// the eleventh: request i goes out at 2000*(i+1) ms, so the last is at 22 s and nothing follows in
// the remaining 38 s of the run.
TEST_F(WorldTest, WithoutAServerElevenRequestsTwoSecondsApartAndElevenMoreAfterConfig) {
  WorldClient& a = AddClient("alice", "203.0.113.5");
  world_.RunFor(60s);
  const auto requests = Sent(a.host, kClientControlPort, TDatagramType::dgRegister);
  ASSERT_EQ(requests.size(), 11u);
  for (std::size_t i = 0; i < requests.size(); ++i) {
    EXPECT_EQ(requests[i].time, Millis(2000 * (i + 1)));
    EXPECT_EQ(requests[i].to, (Endpoint{*ParseIpv4(kServerAddress), kServerControlPort}));
  }
  // Confirming the configuration starts a second round of eleven requests, which brings the count
  // to 22.
  Act(
      a, [](ClientCore& core) { core.ConfigConfirmed(); }, 60s);
  EXPECT_EQ(Sent(a.host, kClientControlPort, TDatagramType::dgRegister).size(), 22u);
  // The client is still on its channel, although nobody answered.
  EXPECT_EQ(a.core->Channels().Current, 1);
}

// The scripted socket stands in for the server on its control port and answers only the fifth
// 208-byte datagram whose type byte is 0. Its reply carries the sender's own address, so the
// public address becomes 203.0.113.5.
TEST_F(WorldTest, AReplyToTheFifthRequestStopsRegistrationAndOpensThePublicChannels) {
  auto scripted = server_host_.CreateUdpSocket();
  ASSERT_TRUE(scripted->Bind("", kServerControlPort));
  int requests = 0;
  scripted->SetReceiveHandler([&](std::span<const std::uint8_t> data, const Endpoint& from) {
    if (data.size() == kDatagramSize && data[0] == 0 && ++requests == 5) {
      scripted->SendTo(MakeRegisterReply(FormatIpv4(from.address)), from);
    }
  });
  WorldClient& a = AddClient("alice", "203.0.113.5");
  EXPECT_FALSE(a.core->Channels().Row(21).State);
  world_.RunFor(60s);
  // Five requests and no more: the reply ends the retry cycle.
  EXPECT_EQ(Sent(a.host, kClientControlPort, TDatagramType::dgRegister).size(), 5u);
  EXPECT_EQ(a.core->Sys().PublicAddress, "203.0.113.5");
  // Row 100 opens but keeps "No Connection" because the scripted socket never answers anything
  // else; row 101 stays closed.
  EXPECT_TRUE(a.core->Channels().Row(100).State);
  EXPECT_EQ(a.core->Channels().Row(100).Name, "No Connection");
  EXPECT_FALSE(a.core->Channels().Row(101).State);
}

// With a real server, there is one probe and one probe reply in 65 s. The first announcement
// leaves as the reply arrives, 20 ms after it was sent, which is the fixture's default link delay.
TEST_F(WorldTest, FirstAnnouncementRightAfterTheProbeReplyThenEveryTenSeconds) {
  StartServer();
  WorldClient& a = AddClient("alice", "203.0.113.5");
  world_.RunFor(65s);
  const auto probes = Sent(a.host, PeerPortOf(a), TDatagramType::dgProbe);
  const auto replies = Sent(server_host_, kServerProbePort, TDatagramType::dgProbe);
  ASSERT_EQ(probes.size(), 1u);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(a.core->Sys().PeerPort, PeerPortOf(a));

  const auto announces = Sent(a.host, kClientControlPort, TDatagramType::dgAnnounce);
  ASSERT_EQ(announces.size(), 7u);
  EXPECT_EQ(announces[0].time, replies[0].time + 20ms);  // when the reply arrived
  // Sent before the registration reply: no public address yet.
  EXPECT_EQ(Control(announces[0]).PublicAddress, "");
  // The gap between the first two announcements is not checked; from the second one on, they come
  // 10 s apart.
  EXPECT_EQ(Control(announces[1]).PublicAddress, "203.0.113.5");
  for (std::size_t i = 2; i < announces.size(); ++i) {
    EXPECT_EQ(announces[i].time - announces[i - 1].time, 10s) << i;
  }
  const TControlDatagram last = Control(announces.back());
  EXPECT_EQ(last.Channel, 1);
  EXPECT_EQ(last.ClientID, a.core->Sys().ClientID);
  EXPECT_EQ(last.UserName, "alice");
  EXPECT_EQ(last.LanAddress, "203.0.113.5");
  EXPECT_EQ(last.PeerPort, PeerPortOf(a));
}

// ServerHost is set to a name, which overrides the fixture's address. For the first 9 s the name
// has no entry, so the network log stays empty: no probe and no request are sent.
TEST_F(WorldTest, AServerNameIsResolvedForEverySendAndItsAnswersAreTaken) {
  StartServer();
  WorldClient& a = AddClient("alice", "203.0.113.5", nullptr, [](MemorySettingsStore& store) {
    SetText(store, "ServerHost", kDefaultServerHost);
  });
  world_.RunFor(9s);  // the name does not resolve: start-up completes, nothing goes out
  EXPECT_EQ(a.core->Channels().Current, 1);
  EXPECT_TRUE(world_.Network().Log().empty());

  // Once the name resolves, registration and the probe exchange both complete within 5 s.
  world_.AddName(std::string(kDefaultServerHost), kServerAddress);
  world_.RunFor(5s);
  EXPECT_EQ(a.core->Sys().PublicAddress, "203.0.113.5");
  EXPECT_EQ(a.core->Sys().PeerPort, PeerPortOf(a));
  EXPECT_EQ(a.core->Channels().Row(1).Name, "No Connection");  // asked before the name resolved
}

TEST_F(WorldTest, WithoutAProbeReplyTheClientProbesEverySecondAndNeverAnnounces) {
  WorldClient& a = AddClient("alice", "203.0.113.5");
  world_.RunFor(30s);
  // Thirty probes in 30 s is one per second. No reply comes back, so no announcement is ever sent.
  EXPECT_EQ(Sent(a.host, PeerPortOf(a), TDatagramType::dgProbe).size(), 30u);
  EXPECT_TRUE(Sent(a.host, kClientControlPort, TDatagramType::dgAnnounce).empty());
}

// There are two impostors: another host on the server's control port, and the server's own host on
// port 9999. Sender address and port must both match the server for a datagram to be accepted.
TEST_F(WorldTest, ControlAndProbeDatagramsFromAnyoneButTheServerAreIgnored) {
  StartServer();
  SimHost& mallory = world_.AddHost("mallory", "192.0.2.66");
  auto from_elsewhere = mallory.CreateUdpSocket();
  auto wrong_port = server_host_.CreateUdpSocket();
  ASSERT_TRUE(from_elsewhere->Bind("", kServerControlPort));
  ASSERT_TRUE(wrong_port->Bind("", 9999));
  WorldClient& a = AddClient("alice", "203.0.113.5");
  // The real server registers the client first, so the later checks show that the values already
  // set were not overwritten.
  world_.RunFor(5s);

  const Endpoint control{a.host.Address(), kClientControlPort};
  const Endpoint peer{a.host.Address(), PeerPortOf(a)};
  TClientDescription fake{.Channel = 1,
                          .ClientID = "111111111111",
                          .UserName = "fake",
                          .LanAddress = "192.0.2.66",
                          .PublicAddress = "192.0.2.66",
                          .PeerPort = 5000};
  // Each impostor sends a register reply with another address, an announcement, a channel name, a
  // wrong-version datagram and a probe reply with port 1.
  for (UdpSocket* socket : {from_elsewhere.get(), wrong_port.get()}) {
    socket->SendTo(MakeRegisterReply("6.6.6.6"), control);
    socket->SendTo(MakeAnnounce(fake), control);
    socket->SendTo(MakeChannelNameReply({.Number = 1, .State = false, .Name = "Hijacked"}),
                   control);
    socket->SendTo(MakeWrongVersion(), control);
    socket->SendTo(MakeProbeReply(1), peer);
  }
  world_.RunFor(5s);
  // None of these datagrams had any effect: the address and peer port are unchanged, no member is
  // listed, row 1 keeps its name rather than "Hijacked", and no wrong-version notice is shown.
  EXPECT_EQ(a.core->Sys().PublicAddress, "203.0.113.5");
  EXPECT_EQ(a.core->Sys().PeerPort, PeerPortOf(a));
  EXPECT_TRUE(a.Members().empty());
  EXPECT_EQ(a.core->Channels().Row(1).Name, "Channel 1");
  EXPECT_EQ(a.notices.wrong_version, 0);
}

// A socket already holds the client control port on the same host, so the client cannot bind it.
// The client shows the message, ends with status 1, and never contacts the server's control or
// probe port.
TEST_F(WorldTest, ControlPortTakenShowsTheMessageAndEndsWithoutSendingAnything) {
  SimHost& host = world_.AddHost("alice", "203.0.113.5");
  auto other_copy = host.CreateUdpSocket();
  ASSERT_TRUE(other_copy->Bind("", kClientControlPort));
  WorldClient& a = AddClientOn(host);
  int ended = -1;
  a.core->SetTerminateHandler([&](int status) { ended = status; });
  world_.RunFor(30s);
  EXPECT_EQ(a.notices.messages, std::vector<std::string>{std::string(kNoServerPortMessage)});
  EXPECT_EQ(ended, 1);
  EXPECT_TRUE(a.core->Terminated());
  EXPECT_TRUE(SentTo(host, {*ParseIpv4(kServerAddress), kServerControlPort}).empty());
  EXPECT_TRUE(SentTo(host, {*ParseIpv4(kServerAddress), kServerProbePort}).empty());
  EXPECT_EQ(a.store.sessions(), 1);  // the settings were loaded, never saved
}

// Every request is answered with wrong-version. Requests go out at 2, 4 and 6 s, and each reply
// arrives 40 ms later, so 7 s gives three notices. The client stays on channel 1.
TEST_F(WorldTest, WrongVersionShowsTheNoticeAndTheSessionGoesOn) {
  auto scripted = server_host_.CreateUdpSocket();
  ASSERT_TRUE(scripted->Bind("", kServerControlPort));
  scripted->SetReceiveHandler([&](std::span<const std::uint8_t> data, const Endpoint& from) {
    if (data[0] == 0) scripted->SendTo(MakeWrongVersion(), from);
  });
  WorldClient& a = AddClient("alice", "203.0.113.5");
  world_.RunFor(7s);
  EXPECT_EQ(a.notices.wrong_version, 3);
  EXPECT_FALSE(a.core->Terminated());
  EXPECT_EQ(a.core->Channels().Current, 1);
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

// The firewall warning: once per run, 15 s after start, only while the probe is unanswered
// and the user still wants it.
TEST_F(WorldTest, FirewallWarningOnlyForAnUnansweredProbeAndOnlyOnce) {
  struct Case {
    bool server;
    bool firewall_msg;
    int warnings;
  };
  // Three cases: no server with the warning wanted (one warning), no server with it turned off
  // (none), and a server that answers the probe (none).
  for (const Case c : {Case{false, true, 1}, Case{false, false, 0}, Case{true, true, 0}}) {
    SCOPED_TRACE(testing::Message() << "server " << c.server << " FirewallMsg " << c.firewall_msg);
    // All cases share one world. The server is started only for the third case and is never
    // stopped.
    if (c.server && !server_) StartServer();
    // Numbers 5, 6 and 7 give each case its own host name and address.
    const std::string n = std::to_string(clients_.size() + 5);
    WorldClient& a = AddClient("alice" + n, "203.0.113." + n, nullptr, [&](MemorySettingsStore& s) {
      SetFlag(s, "FirewallMsg", c.firewall_msg);
    });
    world_.RunFor(14s);
    EXPECT_EQ(a.notices.firewall_warning, 0);
    // Checking the count after a further 60 s shows the warning is not repeated.
    world_.RunFor(60s);
    EXPECT_EQ(a.notices.firewall_warning, c.warnings);
  }
}

}  // namespace
}  // namespace corvane
