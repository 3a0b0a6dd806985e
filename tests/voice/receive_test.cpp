// The receive path against scripted peers: acceptance rules, pre-roll and restarts, radio keying.
#include "voice/voice_fixture.h"

namespace corvane {
namespace {

class ReceiveTest : public VoiceWorldTest {
 protected:
  ReceiveTest() {
    ScriptServer();
    world_.RunFor(3s);
    Announce(b_, dave_);
    world_.RunFor(500ms);
    EXPECT_EQ(b_.Members(), std::vector<std::string>{"dave"});
  }
  TClient& Dave() { return b_.core->Peers().At(0); }
  bool Led(const char* name) { return b_.core->Views().leds.Lit(name); }

  WorldClient& b_ = AddClient("bob", "203.0.113.7", nullptr, [](MemorySettingsStore& s) {
    SetFlag(s, "RadioLinkActive", true);
    s.PutInteger("Corvane", "RadioLinkChannel", 1);
    SetText(s, "RadioLinkPort", "/dev/ttyUSB7");
  });
  Talker& dave_ = AddTalker("dave", "192.0.2.44", "123456780123", 5000);
};

TEST_F(ReceiveTest, RejectedVoiceLightsOnlyTheReceiveLed) {
  Talker& other = AddTalker("eve", "192.0.2.45", "111111111111");
  TLbDES wrong;
  wrong.SetKeyFromPhrase("not our phrase");
  b_.core->Channels().EncryptedMode = true;  // plain voice still plays
  Speak(other, b_);                          // unknown sender
  Speak(dave_, b_, 2);                       // another channel
  world_.RunFor(100ms);
  EXPECT_TRUE(Led("RXLED"));
  EXPECT_EQ(Dave().Port, 5000);
  Speak(dave_, b_, 1, &wrong);
  world_.RunFor(100ms);
  EXPECT_EQ(b_.Members(), std::vector<std::string>{"dave;2"});
  EXPECT_EQ(Dave().LastVoice, 0ms);
  EXPECT_FALSE(b_.serial->IsOpen());
  world_.RunFor(1s);
  EXPECT_FALSE(Led("RXLED"));
  EXPECT_TRUE(Heard(b_, 1).empty());

  SpeakBurst(dave_, b_, 20);
  EXPECT_EQ(Heard(b_, 1).size(), 4u);  // 20 in, 15 of them still ahead as the cushion
}

TEST_F(ReceiveTest, EncipheredVoiceLongerThanItsCipherTextIsDroppedWithoutAMark) {
  int decoded = 0;
  b_.core->SetDecodedVoiceHandler(
      [&](std::string_view, std::span<const std::uint8_t>) { ++decoded; });
  TLbDES wrong;
  wrong.SetKeyFromPhrase("not our phrase");
  const TLbDES& ours = b_.core->Audio().LbDES;
  // The 136 cipher bytes and one more: deciphering ignores the odd byte, so only the length
  // tells the first from good voice, and the second from a key mismatch.
  for (const TLbDES* cipher : std::initializer_list<const TLbDES*>{&ours, &wrong}) {
    TPeerDatagram d = VoiceOf(dave_, 1, cipher);
    ASSERT_EQ(d.PayloadLength, 136);
    d.PayloadLength = 137;
    SendVoice(dave_, b_, d);
  }
  world_.RunFor(1s);
  EXPECT_EQ(b_.Members(), std::vector<std::string>{"dave"});
  EXPECT_EQ(decoded, 0);
  EXPECT_EQ(Dave().LastVoice, 0ms);
  EXPECT_EQ(b_.serial->OpenAttempts(), 0);

  SendVoice(dave_, b_, VoiceOf(dave_, 1, &ours));
  world_.RunFor(100ms);
  EXPECT_EQ(decoded, 1);
}

TEST_F(ReceiveTest, VoiceNeverOpensTheRadioPortWhileTheLinkIsOffOrServesNoChannel) {
  struct Case {
    bool active;
    std::int32_t link_channel;
    std::int32_t current;  // 0: before any channel is selected
  };
  int sent = 0;
  for (const Case& c : {Case{false, 1, 1}, Case{true, 0, 1}, Case{true, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << c.active << " " << c.link_channel << " " << c.current);
    b_.core->Sys().RadioLinkActive = c.active;
    b_.core->Sys().RadioLinkChannel = c.link_channel;
    b_.core->Channels().Current = c.current;
    for (int i = 0; i < 20; ++i, ++sent) {
      Speak(dave_, b_, c.current);
      world_.RunFor(29ms);
    }
    EXPECT_EQ(b_.serial->OpenAttempts(), 0);
    EXPECT_FALSE(Led("RadioMicLed"));
  }
  b_.core->Channels().Current = 1;
  world_.RunFor(1s);
  EXPECT_EQ(Heard(b_, 1).size(), static_cast<std::size_t>(sent));
}

TEST_F(ReceiveTest, AcceptedVoicePinsTheSourcePort) {
  // The peer's own address on another port, as a translator that mapped it anew gives it.
  std::unique_ptr<UdpSocket> moved = dave_.host->CreateUdpSocket();
  ASSERT_TRUE(moved->Bind("", 5003));
  Dave().PortSpread = 4;
  moved->SendTo(EncodePeerDatagram(VoiceOf(dave_)), {b_.host.Address(), PeerPortOf(b_)});
  world_.RunFor(50ms);
  EXPECT_EQ(Dave().Port, 5003);
  EXPECT_EQ(Dave().PortSpread, 0);
}

TEST_F(ReceiveTest, PrerollHoldsFifteenBlocksThenPlaysAllInOrder) {
  const Millis start = b_.host.now();
  for (int i = 0; i < 16; ++i) {
    Speak(dave_, b_, 1, nullptr, static_cast<std::uint8_t>(i));
    world_.RunFor(29ms);
    if (i < 15) {
      ASSERT_TRUE(b_.wave->Recorder().Blocks().empty()) << i;
    }
  }
  world_.RunFor(1s);
  const auto heard = Heard(b_, 1);
  ASSERT_EQ(heard.size(), 16u);
  EXPECT_GE(heard.front().start, start + 15 * 29ms);
  for (std::size_t i = 1; i < heard.size(); ++i) EXPECT_EQ(heard[i].start, heard[i - 1].end);
}

TEST_F(ReceiveTest, PauseRestartsThePlayerButAShortBurstIsStillHeard) {
  struct Case {
    Millis gap;
    bool restarted;
  };
  for (const Case& c : {Case{400ms, false}, Case{600ms, true}}) {
    SCOPED_TRACE(c.gap.count());
    b_.wave->Recorder().Clear();
    world_.RunFor(2s);
    SpeakBurst(dave_, b_, 20);
    world_.RunFor(c.gap - 29ms);
    const auto* voice = dynamic_cast<PeerVoice*>(Dave().Voice.get());
    ASSERT_NE(voice, nullptr);
    Speak(dave_, b_);
    world_.RunFor(25ms);
    EXPECT_EQ(voice->Player.PrerollLeft() == kPlayerPreroll - 1, c.restarted)
        << int(voice->Player.PrerollLeft()) << " pending " << voice->Player.PendingCount()
        << " queued " << voice->Player.QueuedCount();
  }

  // Five datagrams, then silence: heard once the pause shows the burst is over.
  world_.RunFor(2s);
  b_.wave->Recorder().Clear();
  SpeakBurst(dave_, b_, 5);
  world_.RunFor(400ms);
  EXPECT_TRUE(Heard(b_, 1).empty());
  world_.RunFor(1200ms);
  EXPECT_EQ(Voiced(Heard(b_, 1)), 5u);
  EXPECT_EQ(Heard(b_, 1).size(), 16u);  // the burst and silence to the end of its pre-roll

  // Talk resuming after the pause keeps that burst, with a full cushion behind it: whether
  // the silence check has already played it out (620 ms) or not yet (510 ms, 560 ms).
  for (const Millis pause : {510ms, 560ms, 620ms}) {
    SCOPED_TRACE(pause.count());
    world_.RunFor(2s);
    b_.wave->Recorder().Clear();
    SpeakBurst(dave_, b_, 5);
    world_.RunFor(pause);
    SpeakBurst(dave_, b_, 3);
    world_.RunFor(2s);
    const auto heard = Heard(b_, 1);
    ASSERT_GE(heard.size(), 5u + 11u + 3u);  // at least the pads that ended the pre-roll
    EXPECT_EQ(Voiced(heard), 8u);
    EXPECT_EQ(Voiced({heard.begin(), heard.begin() + 5}), 5u);
    EXPECT_EQ(Voiced({heard.end() - 3, heard.end()}), 3u);
  }
}

TEST_F(ReceiveTest, TwoTalkersPlayOnTwoStreamsAndTheTapFollowsTheLast) {
  Talker& erin = AddTalker("erin", "192.0.2.50", "222222222222");
  Announce(b_, erin);
  world_.RunFor(500ms);
  ASSERT_EQ(b_.core->Peers().Count(), 2u);
  for (int i = 0; i < 30; ++i) {
    Speak(dave_, b_);
    Speak(erin, b_, 1, nullptr, 0x22);
    world_.RunFor(29ms);
  }
  world_.RunFor(1s);
  const auto one = Heard(b_, 1), two = Heard(b_, 2);
  ASSERT_EQ(one.size(), 30u);
  ASSERT_EQ(two.size(), 30u);
  EXPECT_LT(two.front().start, one.back().end);  // at the same time
  const int erin_index = b_.core->Peers().FindPeer("222222222222");
  auto* erin_voice = dynamic_cast<PeerVoice*>(b_.core->Peers().At(erin_index).Voice.get());
  EXPECT_EQ(b_.core->Audio().CS_Play.AudioSource(), &erin_voice->Player);
}

TEST_F(ReceiveTest, RadioKeysOnceForAStreamAndReleasesASecondAfterTheLast) {
  b_.serial->SetRefusal(FakeSerialPort::Refusal::kNone);
  const Millis t0 = b_.host.now();
  SpeakBurst(dave_, b_, 10, 30ms);  // last one arrives about t0 + 290 ms + the link delay
  world_.RunFor(600ms);
  Speak(dave_, b_);  // a 900 ms gap keeps the transmitter keyed
  world_.RunFor(1100ms);
  Speak(dave_, b_);  // 1100 ms: released and keyed again
  world_.RunFor(2s);
  const auto spans = b_.serial->KeyedSpans();
  ASSERT_EQ(spans.size(), 2u);
  ASSERT_TRUE(spans[0].to.has_value());
  const Millis last_of_first = spans[0].to.value() - 1000ms;
  EXPECT_GT(last_of_first, t0 + 800ms);
  EXPECT_EQ(b_.serial->Events()[0].device, "/dev/ttyUSB7");
  EXPECT_FALSE(Led("RadioMicLed"));

  // Not while this client transmits itself, nor for voice on a channel the radio does not serve.
  b_.core->Audio().Transmitting = true;
  Speak(dave_, b_);
  world_.RunFor(100ms);
  b_.core->Audio().Transmitting = false;
  b_.core->Sys().RadioLinkChannel = 2;
  Speak(dave_, b_);
  world_.RunFor(100ms);
  EXPECT_EQ(b_.serial->KeyedSpans().size(), 2u);
}

TEST_F(ReceiveTest, TransmitTimeOutDropsTheLinesAndSaysSoUntilVoicePauses) {
  b_.core->Sys().RadioLinkTimeout = 2;
  SpeakBurst(dave_, b_, 100, 30ms);  // three seconds of voice
  EXPECT_FALSE(b_.serial->IsOpen());
  EXPECT_FALSE(Led("RadioMicLed"));
  const auto& lines = b_.views->lines;
  EXPECT_EQ(
      std::count(lines.begin(), lines.end(), "Status=Radio link time-out: transmitter released"),
      1);
  auto spans = b_.serial->KeyedSpans();
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_EQ(spans[0].to.value() - spans[0].from, 2000ms);

  // Voice after a pause of the release delay keys the radio again.
  world_.RunFor(1100ms);
  Speak(dave_, b_);
  world_.RunFor(100ms);
  EXPECT_TRUE(b_.serial->IsOpen());
  EXPECT_TRUE(Led("RadioMicLed"));
}

TEST_F(ReceiveTest, AMissingRadioPortNeitherSilencesVoiceNorRepeatsItsMessage) {
  b_.serial->SetRefusal(FakeSerialPort::Refusal::kNoSuchPort);
  SpeakBurst(dave_, b_, 20);
  world_.RunFor(1s);
  EXPECT_EQ(Heard(b_, 1).size(), 20u);
  EXPECT_FALSE(Led("RadioMicLed"));  // nothing is keyed
  EXPECT_EQ(b_.serial->OpenAttempts(), 20);
  int shown = 0;
  for (const std::string& line : b_.views->lines)
    shown += line.starts_with("Status=") && line != "Status=";
  EXPECT_EQ(shown, 1);
}

}  // namespace
}  // namespace corvane
