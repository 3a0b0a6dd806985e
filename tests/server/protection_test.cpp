// What keeps the server from being turned against third parties or itself: no reply larger
// than the request to a source not heard before, a rate limit per source address, and
// malformed datagrams ignored.
#include <gmock/gmock.h>

#include "protocol/client_datagrams.h"
#include "server/server_fixture.h"

namespace corvane {
namespace {

using testing::IsEmpty;
using testing::SizeIs;
using testing::UnorderedElementsAre;

class ProtectionTest : public ServerWorldTest {
 protected:
  void SetUp() override {
    world_.Network().KeepLog(true);
    StartServer();
  }

  // Five registered clients on channel 3.
  void FillChannel() {
    for (int i = 1; i <= 5; ++i) {
      AddRegisteredClient(std::string(12, static_cast<char>('0' + i))).Announce(3);
    }
    Settle();
  }
};

TEST_F(ProtectionTest, FirstDatagramFromUnknownSourceNeverGetsMoreBytesBack) {
  FillChannel();
  const TDatagram requests[] = {
      MakeRegisterRequest("10.0.0.1"),
      MakeAnnounce({.Channel = 3, .ClientID = "777777777777", .PeerPort = 5000}),
      MakeChannelNameRequest("10.0.0.1", 3),
      MakePrivateChannelRequest("10.0.0.1", "NONE"),
      MakeLogoff("777777777777"),
  };
  for (const TDatagram& request : requests) {
    SimClient& stranger = AddClient("stranger" + std::to_string(clients_.size()));
    stranger.SendControl(request);
    stranger.SendProbe(MakeProbeRequest());
    Settle();
    EXPECT_LE(BytesSentTo(stranger, kClientControlPort), kDatagramSize);
    EXPECT_LE(BytesSentTo(stranger, stranger.PeerPort()), kDatagramSize);
    EXPECT_EQ(stranger.ProbeReplies().size(), 1u);
  }
}

TEST_F(ProtectionTest, MemberListFollowsOnceTheNewcomerIsHeardAgain) {
  FillChannel();
  SimClient& newcomer = AddClient("888888888888");
  newcomer.Announce(3);  // before its registration, as a real client's first one may be
  Settle();
  EXPECT_THAT(newcomer.AnnouncedIds(), SizeIs(1));
  EXPECT_EQ(BytesSentTo(newcomer, kClientControlPort), kDatagramSize);

  newcomer.Register();
  Settle();
  EXPECT_THAT(newcomer.Received(TDatagramType::dgRegister), SizeIs(1));
  EXPECT_THAT(newcomer.AnnouncedIds(),
              testing::IsSupersetOf({"111111111111", "222222222222", "333333333333", "444444444444",
                                     "555555555555"}));

  // The list came once: the next registration or keep-alive brings no copy of it.
  newcomer.Clear();
  newcomer.Register();
  newcomer.Announce(3);
  Settle();
  EXPECT_THAT(newcomer.AnnouncedIds(), IsEmpty());
}

TEST_F(ProtectionTest, RegisteredNewcomerGetsTheWholeListAtOnce) {
  FillChannel();
  SimClient& newcomer = AddRegisteredClient("888888888888");
  newcomer.Announce(3);
  Settle();
  EXPECT_THAT(newcomer.AnnouncedIds(),
              UnorderedElementsAre("111111111111", "222222222222", "333333333333", "444444444444",
                                   "555555555555"));
}

TEST_F(ProtectionTest, RateLimitDropsTheExcessPerSourceAddress) {
  server_.reset();
  ServerConfig config;
  config.answers_per_second = 20;
  config.answer_burst = 30;
  StartServer(config);
  SimClient& flooder = AddRegisteredClient("111111111111");  // took one token
  SimClient& other = AddRegisteredClient("222222222222");

  for (int i = 0; i < 100; ++i) flooder.SendControl(MakeChannelNameRequest("10.0.0.1", 1));
  Settle();
  EXPECT_THAT(flooder.Raw(), SizeIs(29));

  flooder.Clear();
  world_.RunFor(1s);
  for (int i = 0; i < 100; ++i) flooder.SendControl(MakeChannelNameRequest("10.0.0.1", 1));
  Settle();
  EXPECT_THAT(flooder.Raw(), SizeIs(20));

  // Another address is not held back, and excess announcements are not acted on either.
  other.SendControl(MakeChannelNameRequest("10.0.0.1", 1));
  for (int i = 0; i < 100; ++i) {
    flooder.SendControl(
        MakeAnnounce({.Channel = 9, .ClientID = "1" + std::to_string(i), .PeerPort = 5000}));
  }
  Settle();
  EXPECT_THAT(other.Raw(), SizeIs(1));
  EXPECT_EQ(server_->ClientCount(), 0u);
}

TEST_F(ProtectionTest, MalformedDatagramsAreIgnored) {
  SimClient& member = AddRegisteredClient("222222222222");
  member.Announce(1);
  SimClient& client = AddRegisteredClient("111111111111");
  Settle();
  member.Clear();
  world_.Network().ClearLog();

  auto announce = [](std::int32_t channel, std::string_view id, std::int32_t port) {
    return MakeAnnounce({.Channel = channel, .ClientID = id, .PeerPort = port});
  };
  auto typed = [](std::uint8_t type) {
    TDatagram d = MakeRegisterRequest("10.0.0.1");
    d[0] = type;
    return d;
  };
  const TDatagram register_request = MakeRegisterRequest("10.0.0.1");
  const std::vector<std::vector<std::uint8_t>> control = {
      {},
      {'A', 'C', 'K'},
      std::vector<std::uint8_t>(register_request.begin(), register_request.end() - 1),
      [&] {
        std::vector<std::uint8_t> longer(register_request.begin(), register_request.end());
        longer.push_back(0);
        return longer;
      }(),
      std::vector<std::uint8_t>(20232, 0),
  };
  for (const auto& bytes : control) client.SendControlBytes(bytes);
  for (const TDatagram& d :
       {typed(1), typed(3), typed(5), typed(6), typed(9), typed(12), typed(255),
        announce(0, "111111111111", 5000), announce(1000, "111111111111", 5000),
        announce(1, "", 5000), announce(1, "111111111111", 0), announce(1, "111111111111", 65536),
        announce(-3, "111111111111", 5000)}) {
    client.SendControl(d);
  }
  TDatagram short_probe{};
  short_probe[0] = static_cast<std::uint8_t>(TDatagramType::dgProbe);
  client.SendProbe(std::span(short_probe).first(207));
  client.SendProbe(MakeRegisterRequest("10.0.0.1"));
  client.SendProbe(std::span<const std::uint8_t>());
  Settle();

  EXPECT_EQ(DatagramsFromServer(), 0u);
  EXPECT_EQ(server_->ClientCount(), 1u);
}

}  // namespace
}  // namespace corvane
