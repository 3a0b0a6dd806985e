// The peer table over the network: openers, liveness, the pinned port, expiry, key marks.
#include <set>

#include "protocol/client_datagrams.h"
#include "protocol/voice_payload.h"
#include "world/world_fixture.h"

namespace corvane {
namespace {

// A server of the test's own on the server's control port, and a peer whose datagrams the
// test sends by hand.
class ScriptedPeerTest : public WorldTest {
 protected:
  ScriptedPeerTest() {
    EXPECT_TRUE(scripted_->Bind("", kServerControlPort));
    EXPECT_TRUE(peer_socket_->Bind("", 5001));
  }
  ~ScriptedPeerTest() override {
    scripted_.reset();
    peer_socket_.reset();
  }

  // Sends the announcement the server would send, naming dave with the address of peer_ as
  // PublicAddress, straight to the client's control port. `port` and `spread` become PeerPort and
  // PortSpread: port 5000 with spread 2 makes the client open ports 5000, 5001 and 5002.
  void Announce(WorldClient& to, std::int32_t port, std::int32_t spread) {
    const TClientDescription peer{.Channel = 1,
                                  .ClientID = "123456780123",
                                  .UserName = "dave",
                                  .LanAddress = "10.9.9.9",
                                  .PublicAddress = "192.0.2.44",
                                  .PeerPort = port,
                                  .PortSpread = spread};
    scripted_->SendTo(MakeAnnounce(peer), {to.host.Address(), kClientControlPort});
  }
  // Gives the destination ports, in log order and with repeats, of the datagrams that `from`'s
  // host sent to dave's address at or after `since`.
  std::vector<std::uint16_t> PortsSentTo(WorldClient& from, const std::vector<std::uint8_t>& bytes,
                                         Millis since) {
    std::vector<std::uint16_t> ports;
    for (const SimDatagram& d : world_.Network().Log()) {
      if (d.from_host != from.host.Name() || d.time < since || d.to.address != peer_.Address()) {
        continue;
      }
      // A one-byte pattern stands for a datagram type. It matches any full-size datagram starting
      // with that byte, so alive datagrams are found whatever else they carry.
      if (d.bytes == bytes ||
          (bytes.size() == 1 && d.bytes.size() == kDatagramSize && d.bytes[0] == bytes[0])) {
        ports.push_back(d.to.port);
      }
    }
    return ports;
  }

  // Sits at the PublicAddress that Announce gives, so the peer's own datagrams come from an
  // address the client accepts for dave.
  SimHost& peer_ = world_.AddHost("dave", "192.0.2.44");
  // Bound to the server's control port on the server's host. None of these tests starts a server,
  // so this socket is the client's only server.
  std::unique_ptr<UdpSocket> scripted_ = server_host_.CreateUdpSocket();
  std::unique_ptr<UdpSocket> peer_socket_ = peer_.CreateUdpSocket();
};

// 3 s after start, the announcement arrives with a spread of 2. Openers, and later alive
// datagrams, go to all three ports until dave's own alive from 5001 fixes that one.
TEST_F(ScriptedPeerTest, OpenersGoToEveryPortOfTheSpreadUntilTheFirstAlivePinsOne) {
  WorldClient& a = AddClient("alice", "203.0.113.5");
  world_.RunFor(3s);
  Announce(a, 5000, 2);
  world_.RunFor(1s);
  ASSERT_EQ(a.Members(), std::vector<std::string>{"dave"});
  EXPECT_EQ(a.sounds.played.back(), static_cast<int>(TSound::NewClient));
  const std::vector<std::uint8_t> ack(kAckOpener.begin(), kAckOpener.end());
  EXPECT_EQ(PortsSentTo(a, ack, 0ms), (std::vector<std::uint16_t>{5000, 5001, 5002}));

  // Rows are checked only after this point, so the three SEND ACK rows are those of the 10 s tick,
  // one per port.
  a.core->SetEventLogVisible(true);
  world_.RunFor(6500ms);  // the ACK tick at 10 s
  const std::vector<std::uint8_t> alive{static_cast<std::uint8_t>(TDatagramType::dgAlive)};
  EXPECT_EQ(PortsSentTo(a, alive, 0ms), (std::vector<std::uint16_t>{5000, 5001, 5002}));
  const auto& rows = a.core->Views().log.Rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows.front().action, "SEND ACK");
  EXPECT_EQ(rows.front().port, "5002");  // newest first
  EXPECT_EQ(rows.front().address, "192.0.2.44");

  // Comes from port 5001 of dave's own host, so 5001 becomes the pinned port.
  peer_socket_->SendTo(MakeAlive("123456780123", false, TLbDES()),
                       {a.host.Address(), PeerPortOf(a)});
  world_.RunFor(10s);  // the tick at 20 s
  EXPECT_EQ(PortsSentTo(a, alive, 11s), (std::vector<std::uint16_t>{5001}));
  EXPECT_EQ(a.core->Views().log.Rows().size(), 5u);  // one received, one sent
  EXPECT_EQ(a.core->Peers().At(0).Port, 5001);

  // A later announcement widens the spread again but keeps the pinned port.
  Announce(a, 7000, 1);
  // The spread of 1 now counts from the pinned 5001, giving 5001 and 5002. The announced 7000 is
  // never used.
  world_.RunFor(10s);
  EXPECT_EQ(PortsSentTo(a, alive, 21s), (std::vector<std::uint16_t>{5001, 5002}));
}

TEST_F(ScriptedPeerTest, APeerLastHeardThirtySecondsAgoStaysAndThirtyOneGoes) {
  // The empty default link delivers at once, so the announcement lands at exactly 5 s, and
  // LastSeen can be compared in whole seconds.
  world_.Network().SetDefaultLink({});
  WorldClient& a = AddClient("alice", "203.0.113.5");
  world_.RunFor(5s);
  Announce(a, 5000, 0);
  world_.RunFor(0ms);
  ASSERT_EQ(a.core->Peers().Count(), 1u);
  EXPECT_EQ(a.core->Peers().At(0).LastSeen, 5s);
  world_.RunFor(30s);  // the idle step at 35 s: 30 whole seconds
  EXPECT_EQ(a.Members(), std::vector<std::string>{"dave"});
  world_.RunFor(1s);  // at 36 s: 31
  EXPECT_TRUE(a.Members().empty());
  EXPECT_EQ(a.core->Peers().Count(), 0u);
}

// Two announcements with one ClientID give one member. An alive datagram with an unknown ID adds
// no one. Because PlaySounds is off, every recorded sound must be a Click.
TEST_F(ScriptedPeerTest, AnnouncementsOfOneClientMakeOnePeerAndLeaveRemovesIt) {
  WorldClient& a = AddClient("alice", "203.0.113.5", nullptr, [](MemorySettingsStore& store) {
    SetFlag(store, "PlaySounds", false);
  });
  world_.RunFor(3s);
  Announce(a, 5000, 0);
  world_.RunFor(1s);
  peer_socket_->SendTo(MakeAlive("999999999999", false, TLbDES()),  // unknown: ignored
                       {a.host.Address(), PeerPortOf(a)});
  Announce(a, 5000, 0);
  world_.RunFor(1s);
  EXPECT_EQ(a.Members(), std::vector<std::string>{"dave"});
  peer_socket_->SendTo(MakePeerLeave("123456780123"), {a.host.Address(), PeerPortOf(a)});
  world_.RunFor(1s);
  EXPECT_TRUE(a.Members().empty());
  EXPECT_EQ(
      std::count(a.sounds.played.begin(), a.sounds.played.end(), static_cast<int>(TSound::Click)),
      static_cast<std::ptrdiff_t>(a.sounds.played.size()));
}

// A peer's dgAlive, dgVoice and dgLeave count only from its PublicAddress or LanAddress,
// on any port: from anywhere else they are forgeries and change nothing.
TEST_F(ScriptedPeerTest, OnlyThePeersOwnAddressesSpeakForIt) {
  WorldClient& a = AddClient("alice", "203.0.113.5");
  world_.RunFor(3s);
  Announce(a, 5000, 0);
  world_.RunFor(1s);
  ASSERT_EQ(a.Members(), std::vector<std::string>{"dave"});
  // A reference into the peer table, read again after each datagram to see whether that one
  // changed dave's entry.
  const TClient& dave = a.core->Peers().At(0);
  const Endpoint to{a.host.Address(), PeerPortOf(a)};
  const std::array<std::uint8_t, 65> gsm{};
  const TDatagram alive = MakeAlive("123456780123", false, TLbDES());
  const TDatagram voice =
      *MakeVoice({.Channel = 1, .ClientID = "123456780123", .PeerPort = 5000}, gsm, TLbDES());
  const TDatagram leave = MakePeerLeave("123456780123");

  // The forger binds the same port 5001 as peer_socket_ but on another address, so only the
  // address can be what rejects its datagrams.
  SimHost& forger = world_.AddHost("mallory", "192.0.2.45");
  std::unique_ptr<UdpSocket> forged = forger.CreateUdpSocket();
  ASSERT_TRUE(forged->Bind("", 5001));
  for (const TDatagram& d : {alive, voice, leave}) forged->SendTo(d, to);
  world_.RunFor(1s);
  EXPECT_EQ(a.Members(), std::vector<std::string>{"dave"});
  EXPECT_EQ(dave.Port, 5000);
  EXPECT_EQ(dave.LastVoice, 0ms);

  // The peer itself on new ports, at its public and at its LAN address.
  SimHost& dave_lan = world_.AddHost("dave-lan", "10.9.9.9");
  // A new port on dave's own public address. The voice datagram from it is accepted, moves Port to
  // 6001 and sets LastVoice.
  std::unique_ptr<UdpSocket> moved = peer_.CreateUdpSocket();
  // This host stands at the announced LanAddress. Its alive datagram from 7001 is accepted as
  // dave's and moves Port again.
  std::unique_ptr<UdpSocket> lan = dave_lan.CreateUdpSocket();
  ASSERT_TRUE(moved->Bind("", 6001));
  ASSERT_TRUE(lan->Bind("", 7001));
  moved->SendTo(voice, to);
  world_.RunFor(1s);
  EXPECT_EQ(dave.Port, 6001);
  EXPECT_GT(dave.LastVoice, 0ms);
  lan->SendTo(alive, to);
  world_.RunFor(1s);
  EXPECT_EQ(dave.Port, 7001);
  moved->SendTo(leave, to);
  world_.RunFor(1s);
  EXPECT_TRUE(a.Members().empty());
}

// Announces kMaxPeers + 1 distinct ClientIDs, 100000000000 + n for n = 0 through kMaxPeers. Only
// the last one finds no room. A new name for n = 0 still reaches its existing entry.
TEST_F(ScriptedPeerTest, AFullPeerTableTakesNoOneNewButKeepsItsPeers) {
  WorldClient& a = AddClient("alice", "203.0.113.5", nullptr, [](MemorySettingsStore& store) {
    SetFlag(store, "PlaySounds", false);
  });
  world_.RunFor(3s);
  const auto announce = [&](int n, const char* name) {
    const TClientDescription peer{.Channel = 1,
                                  .ClientID = std::to_string(100000000000 + n),
                                  .UserName = name,
                                  .PublicAddress = "192.0.2.44",
                                  .PeerPort = 5000};
    scripted_->SendTo(MakeAnnounce(peer), {a.host.Address(), kClientControlPort});
  };
  for (int n = 0; n <= static_cast<int>(kMaxPeers); ++n) announce(n, "p");
  world_.RunFor(1s);
  ASSERT_EQ(a.core->Peers().Count(), kMaxPeers);
  EXPECT_EQ(a.core->Peers().FindPeer(std::to_string(100000000000 + kMaxPeers)), -1);
  announce(0, "renamed");
  world_.RunFor(1s);
  EXPECT_EQ(LineOf(a, "renamed"), "renamed");
}

TEST_F(WorldTest, PeersBehindTheSameTranslatorAreReachedAtTheirLanAddress) {
  StartServer();
  SimNat& home = world_.AddNat("203.0.113.50");
  WorldClient& a = AddClient("alice", "192.168.1.10", &home);
  WorldClient& b = AddClient("bob", "192.168.1.11", &home);
  WorldClient& c = AddClient("carol", "203.0.113.7");
  world_.RunFor(25s);
  EXPECT_EQ(a.Members().size(), 2u);
  EXPECT_EQ(c.Members().size(), 2u);
  // Alive datagrams of alice go to bob's own address and to carol's public one.
  std::set<std::uint32_t> destinations;
  // Only datagrams from alice's peer port count. None of them may go to the translator's public
  // address: bob is reached at his own address and carol at hers.
  for (const SimDatagram& d : Sent(a.host, PeerPortOf(a), TDatagramType::dgAlive)) {
    destinations.insert(d.to.address.value);
  }
  EXPECT_EQ(destinations,
            (std::set<std::uint32_t>{b.host.Address().value, c.host.Address().value}));
  EXPECT_EQ(LineOf(a, "bob"), "bob");
  EXPECT_EQ(LineOf(c, "alice"), "alice");
}

TEST_F(WorldTest, KeyMarksFollowTheLivenessCheckOnAnEncipheredChannel) {
  ServerConfig config;
  // Code E1234 opens channel 103. Each member enters that code in slot 1, turns on PrivateOnly and
  // types a phrase.
  config.private_codes["E1234"] = {.number = 103, .name = "Secret", .state = true};
  StartServer(config);
  const auto member = [](std::string phrase) {
    return [phrase](MemorySettingsStore& store) {
      SetFlag(store, "PrivateOnly", true);
      SetText(store, "ChannelKey001", "E1234");
      SetText(store, "ChannelEnc001", phrase);
    };
  };
  WorldClient& a = AddClient("alice", "203.0.113.5", nullptr, member("same phrase"));
  AddClient("bob", "203.0.113.6", nullptr, member("same phrase"));
  AddClient("carol", "203.0.113.7", nullptr, member("another phrase"));
  world_.RunFor(3s);
  ASSERT_EQ(a.core->Channels().Current, 103);
  EXPECT_TRUE(a.core->Channels().EncryptedMode);
  EXPECT_TRUE(a.core->Views().channel.Locked());
  // Announced as enciphered: ";1" at first, whatever the key.
  EXPECT_EQ(LineOf(a, "carol"), "carol;1");
  // Bob, who has the same phrase, must show ";1" and carol, with another phrase, ";2". Both must
  // hold at once within 40 s of liveness checks.
  const bool marked = world_.RunUntil(
      [&] { return LineOf(a, "bob") == "bob;1" && LineOf(a, "carol") == "carol;2"; }, 40s);
  EXPECT_TRUE(marked) << LineOf(a, "bob") << " " << LineOf(a, "carol");
}

}  // namespace
}  // namespace corvane
