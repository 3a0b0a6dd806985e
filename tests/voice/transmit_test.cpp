// The transmit path: the VOX decision, the talk, VOX and mute buttons, and the fan-out to peers.
#include <set>

#include "voice/voice_fixture.h"

namespace corvane {
namespace {

// One client with no server to talk to: the buttons and the decision on their own.
class TransmitTest : public VoiceWorldTest {
 protected:
  TransmitTest() { world_.RunFor(1500ms); }  // started: channel 1, encoder and microphone open

  VoiceTransmitter& Tx() { return a_.core->Transmitter(); }
  bool Led(const char* name) { return a_.core->Views().leds.Lit(name); }
  // Puts a hand-made peer into the table.
  TClient& AddPeer(std::string id, std::string lan, std::string pub, std::int32_t port,
                   std::int32_t channel = 1, Millis last_seen = 0ms) {
    auto peer = std::make_unique<TClient>();
    peer->ClientID = id;
    peer->UserName = id;
    peer->LanAddress = lan;
    peer->PublicAddress = pub;
    peer->Port = port;
    peer->Channel = channel;
    peer->LastSeen = last_seen;
    PeerTable& peers = a_.core->Peers();
    return peers.Insert(peers.Count(), std::move(peer), id);
  }

  WorldClient& a_ = AddClient("alice", "203.0.113.5");
};

TEST_F(TransmitTest, VoxOpensAPeriodThatEndsASecondAfterItsFirstBuffer) {
  struct Case {
    std::vector<std::int16_t> levels;
    std::vector<bool> sent;
  };
  const std::vector<Case> cases = {
      {{2000, 3500, 100, 100}, {false, true, true, true}},
      {{3001, 3002}, {false, true}},  // threshold 3001 until a level 0 is seen
      {{0, 3000, 3001}, {false, false, true}},
  };
  for (const Case& c : cases) {
    world_.RunFor(1500ms);  // the period of the previous case has run out
    ASSERT_FALSE(a_.core->Audio().Transmitting);
    for (std::size_t i = 0; i < c.levels.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "level " << c.levels[i]);
      EXPECT_EQ(Tx().ToBeSent(c.levels[i]), c.sent[i]);
      if (c.sent[i]) Tx().Transmit(LevelBuffer(c.levels[i]).data(), 1280);
      world_.RunFor(29ms);
    }
  }
  EXPECT_EQ(a_.core->Audio().VoxThreshold, 3000);

  // The period runs 1000 ms from its first buffer, however many follow.
  const Millis start = a_.host.now();
  Tx().Transmit(LevelBuffer(5000).data(), 1280);
  EXPECT_TRUE(Led("TXLED"));
  while (a_.host.now() < start + 900ms) {
    EXPECT_TRUE(Tx().ToBeSent(10));
    Tx().Transmit(LevelBuffer(10).data(), 1280);
    world_.RunFor(29ms);
  }
  world_.RunFor(200ms);
  EXPECT_FALSE(Led("TXLED"));
  EXPECT_FALSE(Tx().ToBeSent(10));
}

TEST_F(TransmitTest, ButtonsSetTheirLedsAndStatus) {
  a_.sounds.played.clear();
  a_.core->ToggleVox();
  EXPECT_FALSE(Led("VOXLed"));
  EXPECT_EQ(a_.core->Views().status.Text(), "VOX is Off");
  EXPECT_EQ(a_.core->Sys().VoxMode, 0);
  a_.core->ToggleVox();
  EXPECT_EQ(a_.core->Views().status.Text(), "VOX is On");
  EXPECT_EQ(a_.sounds.played, std::vector<int>(2, static_cast<int>(TSound::Click)));

  ASSERT_TRUE(a_.core->Audio().MicrophoneOpen());
  a_.core->ToggleMute();
  EXPECT_TRUE(Led("MuteLED"));
  EXPECT_FALSE(a_.core->Audio().MicrophoneOpen());
  a_.core->ToggleMute();
  EXPECT_FALSE(Led("MuteLED"));
  ASSERT_TRUE(a_.core->Audio().MIC->Active());
  EXPECT_EQ(a_.core->Audio().MIC->QueuedHeaders().size(), 32u);
}

TEST_F(TransmitTest, OneDatagramGoesToEachLivePeerOnTheChannel) {
  a_.core->Sys().PublicAddress = "198.51.100.99";
  const Millis now = a_.host.now();
  AddPeer("100000000001", "10.0.0.9", "unresolvable.example", 6001, 1, now);  // no address
  AddPeer("100000000002", "10.0.0.2", "192.0.2.2", 6002, 1, now);
  AddPeer("100000000003", "10.0.0.3", "192.0.2.3", 6003, 2, now);        // another channel
  AddPeer("100000000004", "10.0.0.4", "192.0.2.4", 6004, 1, now - 31s);  // silent too long
  AddPeer("100000000005", "10.0.0.5", "192.0.2.5", 6005, 1, now - 30s);
  AddPeer("100000000006", "10.1.1.6", "198.51.100.99", 6006, 1, now);  // behind our translator

  struct Case {
    bool enciphered;
    std::int32_t payload_length;
  };
  for (const Case& c : {Case{false, 133}, Case{true, 136}}) {
    a_.core->Channels().EncryptedMode = c.enciphered;
    const std::size_t mark = world_.Network().Log().size();
    const std::vector<std::uint8_t> gsm(130, 0x5A);
    EXPECT_EQ(Tx().SendVoice(gsm), 3);
    std::set<std::string> to;
    for (std::size_t i = mark; i < world_.Network().Log().size(); ++i) {
      const SimDatagram& d = world_.Network().Log()[i];
      if (d.from_host != "alice") continue;
      to.insert(FormatIpv4(d.to.address) + ":" + std::to_string(d.to.port));
      const TPeerDatagram p = Peer(d);
      EXPECT_EQ(p.PayloadLength, c.payload_length);
      EXPECT_EQ(p.VoiceLength, 130);
      EXPECT_EQ(ReadVoicePayload(p, a_.core->Audio().LbDES).Verdict(), TVoiceVerdict::kAccepted);
    }
    EXPECT_EQ(to, (std::set<std::string>{"192.0.2.2:6002", "192.0.2.5:6005", "10.1.1.6:6006"}));
  }
  EXPECT_EQ(Tx().SendVoice(std::vector<std::uint8_t>(131)), 0);
}

// Two clients through the real server: the talk button, VOX in silence, mute.
class TalkTest : public VoiceWorldTest {
 protected:
  TalkTest() {
    StartServer();
    world_.RunUntil([&] { return !a_.Members().empty() && !b_.Members().empty(); }, 60s);
    EXPECT_EQ(a_.Members(), std::vector<std::string>{"bob"});
  }
  WorldClient& a_ = AddClient("alice", "203.0.113.5");
  WorldClient& b_ = AddClient("bob", "203.0.113.7");
};

TEST_F(TalkTest, TalkSendsFromThePressUntilTheTickAfterTheRelease) {
  // VOX on: holding talk in silence sends nothing.
  a_.core->PressTalk();
  world_.RunFor(500ms);
  a_.core->ReleaseTalk();
  world_.RunFor(500ms);
  EXPECT_TRUE(VoiceSent(a_).empty());

  a_.core->ToggleVox();
  const Millis press = a_.host.now();
  a_.core->PressTalk();
  EXPECT_TRUE(a_.core->Views().leds.Lit("TalkLed"));
  world_.RunFor(100ms);
  a_.core->ReleaseTalk();
  const Millis release = a_.host.now();
  world_.RunFor(1s);
  EXPECT_FALSE(a_.core->Views().leds.Lit("TalkLed"));
  const auto sent = VoiceSent(a_);
  ASSERT_GE(sent.size(), 4u);
  EXPECT_LE(sent.size(), 13u);
  EXPECT_LT(sent.front().time, press + 30ms);
  EXPECT_GT(sent.back().time, release + 200ms);
  EXPECT_LE(sent.back().time, release + 250ms);

  // Muted: nothing more is captured or sent; unmuted, talk works again.
  a_.core->ToggleMute();
  a_.core->PressTalk();
  world_.RunFor(500ms);
  EXPECT_EQ(VoiceSent(a_).size(), sent.size());
  a_.core->ToggleMute();
  world_.RunFor(100ms);
  EXPECT_GT(VoiceSent(a_).size(), sent.size());
}

TEST_F(TalkTest, FootSwitchHoldsTalkWhileCtsIsUp) {
  WorldClient& c = AddClient("carol", "203.0.113.9", nullptr, [](MemorySettingsStore& s) {
    SetText(s, "PttSwitchPort", "/dev/ttyUSB9");
  });
  ASSERT_TRUE(world_.RunUntil([&] { return c.Members().size() == 2; }, 60s));
  ASSERT_TRUE(c.foot_switch->IsOpen());
  EXPECT_EQ(c.foot_switch->Events().front().device, "/dev/ttyUSB9");
  c.core->ToggleVox();
  world_.RunFor(500ms);
  EXPECT_TRUE(VoiceSent(c).empty());

  c.foot_switch->SetCts(true);
  world_.RunFor(20ms);
  EXPECT_TRUE(c.core->Views().leds.Lit("TalkLed"));
  world_.RunFor(500ms);
  c.foot_switch->SetCts(false);
  world_.RunFor(1s);
  EXPECT_FALSE(c.core->Views().leds.Lit("TalkLed"));
  const std::size_t sent = VoiceSent(c).size();
  EXPECT_GE(sent, 2u * 15u);  // to both peers, for the half second the pedal was down
  world_.RunFor(1s);
  EXPECT_EQ(VoiceSent(c).size(), sent);

  // Closing the client lets go of the switch's port.
  c.core->Close();
  EXPECT_FALSE(c.foot_switch->IsOpen());
}

// Alice and bob behind one translator, carol outside, all through the real server.
TEST_F(VoiceWorldTest, APeerBehindOurTranslatorGetsVoiceAtItsLanAddress) {
  StartServer();
  // The announcements carry only public peer ports, so peers behind one translator reach
  // each other only where it keeps a socket's port, as home routers do while the port is
  // free. The simulated one hands out ports in order of first use: starting at the first
  // ephemeral port, with two of bob's taken, it maps each peer socket to its own port.
  SimNat& home = world_.AddNat("203.0.113.50", {.first_port = 49152});
  WorldClient& a = AddClient("alice", "192.168.1.10", &home);
  SimHost& bob_host = world_.AddHost("bob", "192.168.1.11", &home);
  std::vector<std::unique_ptr<UdpSocket>> taken;
  for (int i = 0; i < 2; ++i) {
    taken.push_back(bob_host.CreateUdpSocket());
    ASSERT_TRUE(taken.back()->Bind("", 0));
  }
  WorldClient& b = AddClientOn(bob_host);
  WorldClient& c = AddClient("carol", "203.0.113.7");
  world_.RunFor(25s);  // announced, and each pinned the others' ports by their liveness checks
  ASSERT_EQ(a.Members().size(), 2u);
  ASSERT_EQ(a.core->Sys().PublicAddress.view(), "203.0.113.50");
  ASSERT_EQ(a.core->Sys().PeerPort, PeerPortOf(a));
  ASSERT_EQ(b.core->Sys().PeerPort, PeerPortOf(b));

  a.core->ToggleVox();
  a.core->PressTalk();
  world_.RunFor(1s);
  a.core->ReleaseTalk();
  world_.RunFor(2s);

  const auto sent = VoiceSent(a);
  ASSERT_GE(sent.size(), 2 * 30u);
  std::set<std::string> to;
  for (const SimDatagram& d : sent) to.insert(FormatIpv4(d.to.address));
  EXPECT_EQ(to, (std::set<std::string>{"192.168.1.11", "203.0.113.7"}));
  EXPECT_EQ(Heard(b, 1).size(), sent.size() / 2);
  EXPECT_EQ(Heard(c, 1).size(), sent.size() / 2);
}

}  // namespace
}  // namespace corvane
