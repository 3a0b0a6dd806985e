// The adaptive pre-roll between two clients: mouth-to-ear delay against the link's jitter.
#include <cmath>
#include <numbers>

#include "voice/peer_voice.h"
#include "voice/voice_fixture.h"

namespace corvane {
namespace {

// `seconds` of a 440 Hz tone whose level changes from buffer to buffer, so that no two
// neighbouring blocks sound alike and none is silent.
std::vector<std::uint8_t> Tone(double seconds) {
  const std::size_t samples = static_cast<std::size_t>(seconds * 22050);
  std::vector<std::uint8_t> pcm(samples * 2);
  for (std::size_t i = 0; i < samples; ++i) {
    const double level = 2000 + 400 * static_cast<double>((i / 640) % 16);
    const auto s =
        static_cast<std::int16_t>(level * std::sin(2 * std::numbers::pi * 440 * i / 22050));
    pcm[2 * i] = static_cast<std::uint8_t>(s);
    pcm[2 * i + 1] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(s) >> 8);
  }
  return pcm;
}

class LowLatencyTest : public VoiceWorldTest {
 protected:
  LowLatencyTest() {
    StartServer();
    world_.RunUntil([&] { return !a_.Members().empty() && !b_.Members().empty(); }, 60s);
    a_.core->ToggleVox();  // talk button only
    b_.core->SetDecodedVoiceHandler([&](std::string_view, std::span<const std::uint8_t> pcm) {
      decoded_.emplace_back(pcm.begin(), pcm.end());
    });
  }
  void SetJitter(Millis jitter) {
    world_.Network().SetLink(a_.host, b_.host, LinkProfile{.jitter = jitter});
  }
  // Alice talks for `seconds`, then both are quiet for two seconds.
  void Talk(double seconds) {
    a_.wave->SetCaptureSource(std::make_unique<MemoryPcmSource>(DeviceFormatOf(MicrophoneFormat()),
                                                                Tone(seconds), false));
    a_.core->PressTalk();
    world_.RunFor(Millis(static_cast<long long>(seconds * 1000)));
    a_.core->ReleaseTalk();
    world_.RunFor(2s);
  }
  // Bob's blocks of Alice's voice, silent pads left out.
  std::vector<PlayedBlock> HeardVoice() {
    std::vector<PlayedBlock> voiced;
    for (PlayedBlock& b : Heard(b_, 1))
      if (b.data != std::vector<std::uint8_t>(1280)) voiced.push_back(std::move(b));
    return voiced;
  }
  // From the start of each sent block's capture (one buffer before it was sent) to the start
  // of its playing, for the sent and heard blocks of `sent_from` on. Needs blocks in order.
  std::vector<Millis> MouthToEar(std::size_t sent_from, std::size_t heard_from) {
    const auto sent = VoiceSent(a_);
    const auto heard = HeardVoice();
    EXPECT_EQ(sent.size() - sent_from, heard.size() - heard_from);
    std::vector<Millis> delays;
    for (std::size_t i = 0; sent_from + i < sent.size() && heard_from + i < heard.size(); ++i)
      delays.push_back(heard[heard_from + i].start - (sent[sent_from + i].time - 29ms));
    return delays;
  }
  PeerVoice& AliceAtBob() { return dynamic_cast<PeerVoice&>(*b_.core->Peers().At(0).Voice); }

  WorldClient& a_ = AddClient("alice", "203.0.113.5");
  WorldClient& b_ = AddClient("bob", "203.0.113.7");
  std::vector<std::vector<std::uint8_t>> decoded_;
};

TEST_F(LowLatencyTest, MouthToEarDelayIsTheFullPrerollOffAndFollowsTheJitterOn) {
  SetJitter(2ms);
  struct Case {
    bool low_latency;
    Millis min_delay, max_delay;
  };
  // Off: 15 blocks, the capture buffer and up to 2 ms of network, for every block alike.
  // On: two blocks of pre-roll are enough for 2 ms, for a first word and for the next.
  for (const Case& c : {Case{false, 464ms, 470ms}, Case{true, 80ms, 150ms}, Case{true, 80ms, 150ms},
                        Case{false, 464ms, 470ms}}) {
    SCOPED_TRACE(c.low_latency);
    b_.core->Sys().LowLatency = c.low_latency;
    const std::size_t sent = VoiceSent(a_).size(), heard = HeardVoice().size();
    Talk(2);
    const auto delays = MouthToEar(sent, heard);
    ASSERT_GE(delays.size(), 60u);
    EXPECT_GE(*std::min_element(delays.begin(), delays.end()), c.min_delay);
    EXPECT_LE(*std::max_element(delays.begin(), delays.end()), c.max_delay);
    EXPECT_EQ(AliceAtBob().Preroll(), c.low_latency ? 2 : kPlayerPreroll);
  }
}

TEST_F(LowLatencyTest, SixtyMillisecondsOfJitterRaiseThePrerollAndEveryBlockPlaysInOrder) {
  SetJitter(60ms);
  b_.core->Sys().LowLatency = true;
  for (int word = 0; word < 3; ++word) {
    SCOPED_TRACE(word);
    const std::size_t heard_before = Heard(b_, 1).size();
    Talk(3);
    const auto heard = Heard(b_, 1);
    if (word > 0) {
      // Once the jitter is known, a word plays without a single gap.
      for (std::size_t i = heard_before + 1; i < heard.size(); ++i)
        EXPECT_EQ(heard[i].start, heard[i - 1].end) << i;
    }
  }
  EXPECT_GE(AliceAtBob().Jitter(), 45ms);
  EXPECT_EQ(AliceAtBob().Preroll(), 3);
  // Every block arrived, and each one played, in the order it arrived.
  const auto voiced = HeardVoice();
  ASSERT_EQ(voiced.size(), VoiceSent(a_).size());
  ASSERT_EQ(voiced.size(), decoded_.size());
  for (std::size_t i = 0; i < voiced.size(); ++i) EXPECT_EQ(voiced[i].data, decoded_[i]) << i;

  // Calm again: a long word lets the estimate forget the jitter, and the word after the pause
  // starts with the short pre-roll.
  SetJitter(2ms);
  Talk(5);
  EXPECT_EQ(AliceAtBob().Preroll(), 2);
  const std::size_t sent = VoiceSent(a_).size(), heard = HeardVoice().size();
  Talk(2);
  const auto delays = MouthToEar(sent, heard);
  ASSERT_FALSE(delays.empty());
  EXPECT_LT(*std::max_element(delays.begin(), delays.end()), 150ms);
}

TEST_F(LowLatencyTest, AJitterBurstInsideAWordGrowsThePrerollWithoutALongGap) {
  SetJitter(2ms);
  b_.core->Sys().LowLatency = true;
  Talk(1);  // the 2 ms are known
  ASSERT_EQ(AliceAtBob().Preroll(), 2);
  const std::size_t heard_before = Heard(b_, 1).size();
  a_.wave->SetCaptureSource(
      std::make_unique<MemoryPcmSource>(DeviceFormatOf(MicrophoneFormat()), Tone(5), false));
  a_.core->PressTalk();
  world_.RunFor(1500ms);
  SetJitter(60ms);
  world_.RunFor(1000ms);
  EXPECT_GE(AliceAtBob().Preroll(), 3);
  SetJitter(2ms);
  world_.RunFor(2500ms);
  a_.core->ReleaseTalk();
  world_.RunFor(2s);

  const auto heard = Heard(b_, 1);
  ASSERT_GT(heard.size(), heard_before + 150);
  Millis longest{0};
  for (std::size_t i = heard_before + 1; i < heard.size(); ++i)
    longest = std::max(longest, heard[i].start - heard[i - 1].end);
  EXPECT_LE(longest, 29ms);
  EXPECT_EQ(HeardVoice().size(), VoiceSent(a_).size());
}

}  // namespace
}  // namespace corvane
