// Speech end to end: A's microphone, the server, B's player.
#include "support/speech.h"
#include "support/envelope.h"
#include "voice/voice_fixture.h"

namespace corvane {
namespace {

class SpeechTest : public VoiceWorldTest {
 protected:
  SpeechTest() {
    StartServer();
    // Waits up to 60 s of simulated time until each client lists at least one member.
    world_.RunUntil([&] { return !a_.Members().empty() && !b_.Members().empty(); }, 60s);
  }
  WorldClient& a_ = AddClient("alice", "203.0.113.5");
  WorldClient& b_ = AddClient("bob", "203.0.113.7");
};

TEST_F(SpeechTest, SpeechFromOneMicrophoneIsHeardInOrderAtTheOtherClient) {
  const WavAudio speech = test_support::SpokenWords("the quick brown fox jumps over the lazy dog");
  ASSERT_FALSE(speech.data.empty()) << "espeak-ng is needed";
  // The capture source is fed these bytes as they are, so they must already be in the microphone's
  // format.
  ASSERT_TRUE(speech.format.IsEqual(MicrophoneFormat()));
  ASSERT_EQ(a_.Members(), std::vector<std::string>{"bob"});

  std::vector<std::vector<std::uint8_t>> decoded;
  // Keeps a copy of each decoded block and checks that every one came from Alice's client ID.
  b_.core->SetDecodedVoiceHandler([&](std::string_view id, std::span<const std::uint8_t> pcm) {
    EXPECT_EQ(id, a_.core->Sys().ClientID.view());
    decoded.emplace_back(pcm.begin(), pcm.end());
  });
  a_.core->ToggleVox();
  a_.core->PressTalk();
  a_.wave->SetCaptureSource(
      std::make_unique<MemoryPcmSource>(DeviceFormatOf(speech.format), speech.data, false));
  // 22050 Hz of 16-bit mono is 44100 bytes a second, so 88200 bytes last 2000 ms. The extra 100 ms
  // lets the last buffer be captured and sent before talk is released.
  const Millis duration{speech.data.size() * 1000 / 44100};
  world_.RunFor(duration + 100ms);
  a_.core->ReleaseTalk();
  world_.RunFor(2s);

  const auto sent = VoiceSent(a_);
  const auto heard = Heard(b_, 1);
  // Each block is 1280 bytes (640 samples), so at least one datagram is expected per whole block
  // of speech.
  ASSERT_GE(sent.size(), speech.data.size() / 1280);
  EXPECT_EQ(heard.size(), sent.size());
  EXPECT_EQ(decoded.size(), sent.size());
  // 14 buffers of 29 ms is 406 ms, counted from the first send.
  EXPECT_GE(heard.front().start, sent.front().time + 14 * 29ms);  // after the pre-roll

  std::vector<std::uint8_t> played;
  for (const PlayedBlock& b : heard) played.insert(played.end(), b.data.begin(), b.data.end());
  const std::vector<double> want = test_support::Envelope(speech.data);
  const std::vector<double> got = test_support::Envelope(played);
  EXPECT_GT(test_support::BestCorrelation(want, got, 19), 0.85);
  // The same speech reversed (blocks out of order) does not pass that bound.
  const std::vector<double> reversed(got.rbegin(), got.rend());
  // Reversing the envelope keeps its values but not their order, so only correct ordering reaches
  // the 0.85 bound.
  const double wrong = test_support::BestCorrelation(want, reversed, 19);
  EXPECT_LT(wrong, 0.85);
}

}  // namespace
}  // namespace corvane
