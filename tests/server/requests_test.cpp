// Registration, channel names, private codes, the version check and the probe port.
#include <gmock/gmock.h>

#include "protocol/peer_datagram.h"
#include "protocol/receive.h"
#include "server/server_fixture.h"

namespace corvane {
namespace {

using testing::IsEmpty;

// Builds a control datagram with only its type and version set. Callers fill in any other fields
// they need.
TControlDatagram Request(TDatagramType type, std::string_view version) {
  TControlDatagram d;
  d.Type = type;
  d.Version = version;
  return d;
}

TEST_F(ServerWorldTest, RegistrationAndProbeReportWhatTheServerSeesBehindATranslator) {
  StartServer();
  SimNat& nat = world_.AddNat("192.0.2.7");
  SimClient& client = AddClient("111111111111", &nat);

  client.Register();
  client.SendProbe(MakeProbeRequest());
  // Runs the world for zero virtual time, so both requests and both replies arrive before the
  // checks.
  Settle();

  const auto replies = client.Received(TDatagramType::dgRegister);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].PublicAddress, "192.0.2.7");
  ASSERT_EQ(client.ProbeReplies().size(), 1u);
  const auto probe = ReadPeerSocket(client.ProbeReplies()[0]);
  ASSERT_TRUE(probe && std::holds_alternative<TPeerDatagram>(*probe));
  const TPeerDatagram reply = std::get<TPeerDatagram>(*probe);
  EXPECT_EQ(reply.Type, TDatagramType::dgProbe);
  // The translator's first public port went to the control socket, the next to the peer socket.
  EXPECT_EQ(reply.PeerPort, 40001);
  EXPECT_NE(reply.PeerPort, client.PeerPort());
}

// Index 6 of public_channels is answered as channel 7 and index 49 as channel 50, so a channel's
// entry sits at its number minus one. Numbers 1 to 100 get a reply. 0, 101, 1000 and -1 get none.
TEST_F(ServerWorldTest, ChannelNamesComeFromTheConfiguredTable) {
  ServerConfig config;
  config.public_channels[6] = {"Lobby", true};
  config.public_channels[49].state = false;
  StartServer(config);
  SimClient& client = AddRegisteredClient("111111111111");

  struct Case {
    std::int32_t number;
    bool answered;
    bool state;
    std::string name;
  };
  const Case cases[] = {
      {1, true, true, "Channel 1"},     {7, true, true, "Lobby"}, {50, true, false, "Channel 50"},
      {100, true, true, "Channel 100"}, {0, false, false, ""},    {101, false, false, ""},
      {1000, false, false, ""},         {-1, false, false, ""},
  };
  for (const Case& c : cases) {
    // Clearing before each case means the replies counted belong to this request alone.
    client.Clear();
    client.SendControl(MakeChannelNameRequest("10.0.0.1", c.number));
    Settle();
    const auto replies = client.Received(TDatagramType::dgChannelName);
    ASSERT_EQ(replies.size(), c.answered ? 1u : 0u) << "channel " << c.number;
    if (!c.answered) continue;
    EXPECT_EQ(replies[0].Entry.Number, c.number);
    EXPECT_EQ(replies[0].Entry.State, c.state);
    EXPECT_EQ(replies[0].Entry.Name, c.name);
  }
}

// Codes must match exactly. Lower case, an empty code and a trailing space all get no reply. Every
// reply echoes the code it resolved.
TEST_F(ServerWorldTest, PrivateCodesResolveOnlyWhenKnownAndEchoTheCode) {
  ServerConfig config;
  config.private_codes["CLUB"] = {101, "Club net", true};
  config.private_codes["Esecret"] = {202, "Quiet room", true};
  config.private_codes["SHUT"] = {303, "Closed", false};
  StartServer(config);
  SimClient& client = AddRegisteredClient("111111111111");

  struct Case {
    std::string code;
    std::int32_t number;  // 0: no answer
    bool state;
    std::string name;
  };
  const Case cases[] = {
      {"CLUB", 101, true, "Club net"},
      {"Esecret", 202, true, "Quiet room"},
      {"SHUT", 303, false, "Closed"},
      {"club", 0, false, ""},
      {"", 0, false, ""},
      {"CLUB ", 0, false, ""},
  };
  for (const Case& c : cases) {
    client.Clear();
    client.SendControl(MakePrivateChannelRequest("10.0.0.1", c.code));
    Settle();
    const auto replies = client.Received(TDatagramType::dgPrivateChannel);
    ASSERT_EQ(replies.size(), c.number != 0 ? 1u : 0u) << "code " << c.code;
    if (c.number == 0) continue;
    EXPECT_EQ(replies[0].Entry.Number, c.number);
    EXPECT_EQ(replies[0].Entry.State, c.state);
    EXPECT_EQ(replies[0].Entry.Name, c.name);
    EXPECT_EQ(replies[0].Entry.Code, c.code);
  }
}

// Each of five request types is sent with three version strings the server does not accept. Each
// of the 15 requests must bring back one datagram, and it must be a wrong-version reply.
TEST_F(ServerWorldTest, EveryRequestOfAnotherVersionGetsWrongVersionAndNothingElse) {
  StartServer();
  SimClient& member = AddRegisteredClient("222222222222");
  member.Announce(1);
  SimClient& client = AddRegisteredClient("111111111111");
  member.Clear();

  for (const auto type :
       {TDatagramType::dgRegister, TDatagramType::dgAnnounce, TDatagramType::dgLeave,
        TDatagramType::dgChannelName, TDatagramType::dgPrivateChannel}) {
    for (const std::string_view version : {"1.2", "", "1.3 "}) {
      TControlDatagram d = Request(type, version);
      // These fields are filled as a real request of each type would carry them, so only the
      // version differs.
      d.Channel = 1;
      d.ClientID = "111111111111";
      d.PeerPort = 5000;
      d.Entry.Number = 1;
      client.Clear();
      client.SendControl(EncodeControlDatagram(d));
      Settle();
      // One raw datagram in total means the wrong-version reply came with nothing else.
      ASSERT_EQ(client.Raw().size(), 1u) << static_cast<int>(type) << " " << version;
      EXPECT_EQ(client.Received(TDatagramType::dgWrongVersion).size(), 1u);
    }
  }
  // The count stays at 1, the member. None of the rejected announces added the client, and the
  // member, announced on channel 1, heard nothing.
  EXPECT_EQ(server_->ClientCount(), 1u);
  EXPECT_THAT(member.Raw(), IsEmpty());
}

}  // namespace
}  // namespace corvane
