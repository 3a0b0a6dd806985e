// What keeps the server from being turned against third parties or itself: no reply larger
// than the request to a source not heard before, a rate limit per source address, few
// records per source address, an outbound budget per destination address, and malformed
// datagrams ignored.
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

// Bytes the server sent to any port of one address, from the network's log.
std::size_t BytesSentToAddress(const SimNetwork& network, Ipv4 address) {
  std::size_t bytes = 0;
  for (const SimDatagram& d : network.Log()) {
    if (d.from_host == "server" && d.to.address == address) bytes += d.bytes.size();
  }
  return bytes;
}

// One forged datagram per source port turns each port of the victim's address into a
// record; an attacker's announcements on that channel are then passed on to every record.
// The records per address and the victim address's outbound budget bound what it is sent.
TEST_F(ProtectionTest, ForgedSourcesOnOneAddressGetBoundedBytes) {
  struct Case {
    double sends_per_second;
    double send_burst;
    std::size_t clients_per_address;
  };
  const ServerConfig defaults;
  const Case cases[] = {
      {defaults.sends_per_second, defaults.send_burst, defaults.clients_per_address},
      {20, 40, 16},   // the budget binds
      {200, 400, 4},  // the record cap binds
  };
  constexpr int kForgedSources = 100;
  constexpr int kAttacks = 200;  // 20 a second for 10 s
  int victim_number = 200;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sends_per_second);
    server_.reset();
    ServerConfig config;
    config.sends_per_second = c.sends_per_second;
    config.send_burst = c.send_burst;
    config.clients_per_address = c.clients_per_address;
    StartServer(config);
    const Millis start = world_.Now();

    SimHost& victim = world_.AddHost("victim" + std::to_string(victim_number),
                                     "203.0.113." + std::to_string(victim_number));
    ++victim_number;
    std::vector<std::unique_ptr<SimClient>> forged;
    for (int i = 0; i < kForgedSources; ++i) {
      // Within the address's request rate, so that every one is acted on.
      forged.push_back(std::make_unique<SimClient>(victim, "f" + std::to_string(i), "forged",
                                                   static_cast<std::uint16_t>(2000 + i)));
      forged.back()->Announce(3);
      world_.RunFor(50ms);
    }
    SimClient& attacker = AddRegisteredClient("a" + std::to_string(victim_number));
    for (int i = 0; i < kAttacks; ++i) {
      attacker.Announce(3);
      world_.RunFor(50ms);
    }

    EXPECT_EQ(server_->ClientCount(), c.clients_per_address + 1);
    const std::size_t sent = BytesSentToAddress(world_.Network(), victim.Address());
    const double seconds = static_cast<double>((world_.Now() - start).count()) / 1000.0;
    const auto budget = static_cast<std::size_t>(c.send_burst + c.sends_per_second * seconds);
    const std::size_t records = c.clients_per_address;
    EXPECT_LE(sent, budget * kDatagramSize);
    EXPECT_LE(sent, (records * (kAttacks + kForgedSources) + kForgedSources) * kDatagramSize);
    // Unprotected, the victim would have been sent a copy per record and announcement.
    EXPECT_LT(sent, kForgedSources * kAttacks * kDatagramSize / 5);
  }
}

// A busy channel of 100 clients announcing every ten seconds, 16 of them behind one
// translator, meets neither the record cap nor the outbound budget once its members are
// past their first 40 seconds: every announcement reaches every other member.
TEST_F(ProtectionTest, BusyChannelIsPassedOnInFull) {
  SimNat& office = world_.AddNat("192.0.2.1");
  std::vector<SimClient*> members;
  for (int i = 0; i < 100; ++i) {
    const std::string id = "m" + std::to_string(i);
    SimClient& client = i < 16 ? AddClient(id, &office) : AddClient(id);
    client.Register();
    members.push_back(&client);
  }
  Settle();
  auto round = [&] {
    for (SimClient* member : members) {
      member->Announce(5);
      world_.RunFor(100ms);
    }
  };
  for (int i = 0; i < 4; ++i) round();  // joins, member lists, 40 s
  for (SimClient* member : members) member->Clear();
  round();
  round();
  EXPECT_EQ(server_->ClientCount(), 100u);
  for (SimClient* member : members) {
    std::vector<std::string> heard = member->AnnouncedIds();
    EXPECT_EQ(heard.size(), 2u * 99u) << member->Id();
    std::sort(heard.begin(), heard.end());
    heard.erase(std::unique(heard.begin(), heard.end()), heard.end());
    EXPECT_EQ(heard.size(), 99u) << member->Id();
  }
}

// The member list a newcomer is sent costs its address one request token, so the channel
// name it asks for at once is answered too, however large the channel. Of the list, a new
// address gets the answer and the small burst at once; the members' own announcements
// bring the rest.
TEST_F(ProtectionTest, NewcomerOnLargeChannelIsToldTheChannelName) {
  const auto at_once = static_cast<std::size_t>(1 + ServerConfig().new_send_burst);
  std::int32_t channel = 10;
  for (const int size : {5, 59, 60, 150}) {
    SCOPED_TRACE(size);
    for (int i = 0; i < size; ++i) {
      AddRegisteredClient("c" + std::to_string(channel) + "-" + std::to_string(i))
          .Announce(channel);
    }
    Settle();
    SimClient& newcomer = AddRegisteredClient("n" + std::to_string(channel));
    newcomer.Announce(channel);
    newcomer.SendControl(MakeChannelNameRequest("10.0.0.1", channel));
    Settle();
    EXPECT_THAT(newcomer.AnnouncedIds(), SizeIs(std::min<std::size_t>(size, at_once)));
    const auto names = newcomer.Received(TDatagramType::dgChannelName);
    ASSERT_THAT(names, SizeIs(1));
    EXPECT_EQ(names[0].Entry.Number, channel);
    ++channel;
  }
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
