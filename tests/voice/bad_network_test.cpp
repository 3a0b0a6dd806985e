// Speech between two clients over a network that loses, delays, reorders and duplicates
// datagrams.
#include <algorithm>

#include "support/envelope.h"
#include "support/speech.h"
#include "voice/voice_fixture.h"

namespace corvane {
namespace {

// 5 to 35 ms on the way: 20 +- 15 ms.
constexpr LinkProfile kJittery{.delay = 5ms, .jitter = 30ms};

// A spoken sentence with the faint noise of a real microphone added: no two of its buffers
// are the same, as only digital silence repeats a buffer to the bit.
const WavAudio& Sentence() {
  static const WavAudio speech = [] {
    WavAudio wav = test_support::SpokenWords(
        "the quick brown fox jumps over the lazy dog, then the dog wakes up and runs away");
    std::uint32_t noise = 1;
    for (std::size_t i = 0; i + 1 < wav.data.size(); i += 2) {
      noise = noise * 1664525u + 1013904223u;
      const auto s = static_cast<std::int16_t>(wav.data[i] | (wav.data[i + 1] << 8));
      const auto v = static_cast<std::int16_t>(
          std::clamp(s + static_cast<int>(noise >> 30) - 1, -32768, 32767));
      wav.data[i] = static_cast<std::uint8_t>(v);
      wav.data[i + 1] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8);
    }
    return wav;
  }();
  return speech;
}

// What one client heard of the other's sentence.
struct Hearing {
  std::size_t sent = 0;     // dgVoice datagrams the talker sent
  std::size_t decoded = 0;  // blocks the listener decoded and queued to its player
  std::vector<PlayedBlock> played;
  double correlation = 0;   // of the played envelope with the sentence's
  double worst_second = 0;  // WorstSecond of the played envelope against the sentence's
};

// How well each second of `recording` matches the reference somewhere up to half a second
// later in it: lost datagrams are not replaced, so whatever follows one plays a buffer early
// and a recording drifts ahead of the speech it carries. The least over the seconds that
// hold speech; 0 when none does.
double WorstSecond(std::span<const double> reference, std::span<const double> recording) {
  constexpr std::size_t kSecond = 100, kLead = 50;
  double worst = 1;
  bool speech = false;
  for (std::size_t at = 0; at + kSecond <= recording.size() && at < reference.size();
       at += kSecond) {
    const auto heard = recording.subspan(at, kSecond);
    if (*std::max_element(heard.begin(), heard.end()) < 500) continue;  // a pause
    speech = true;
    worst = std::min(worst, test_support::BestCorrelation(heard, reference.subspan(at), kLead));
  }
  return speech ? worst : 0;
}

class BadNetworkTest : public VoiceWorldTest {
 protected:
  BadNetworkTest() {
    StartServer();
    world_.RunUntil([&] { return !a_.Members().empty() && !b_.Members().empty(); }, 60s);
    b_.core->SetDecodedVoiceHandler(
        [&](std::string_view, std::span<const std::uint8_t>) { ++decoded_; });
    a_.core->ToggleVox();  // talk button only
  }

  // Alice says the sentence while her datagrams to Bob take `link`.
  Hearing Say(const LinkProfile& link) {
    const WavAudio& speech = Sentence();
    EXPECT_FALSE(speech.data.empty()) << "espeak-ng is needed";
    world_.Network().SetLink(a_.host, b_.host, link);
    world_.Network().ClearLog();
    b_.wave->Recorder().Clear();
    decoded_ = 0;
    a_.core->PressTalk();
    // Looped, so that the microphone does not fall silent before talk is released.
    a_.wave->SetCaptureSource(
        std::make_unique<MemoryPcmSource>(DeviceFormatOf(speech.format), speech.data, true));
    world_.RunFor(Millis(speech.data.size() * 1000 / 44100) + 100ms);
    a_.core->ReleaseTalk();
    world_.RunFor(3s);

    Hearing h{.sent = VoiceSent(a_).size(),
              .decoded = decoded_,
              .played = b_.wave->Recorder().StreamBlocks(1)};
    std::vector<std::uint8_t> pcm;
    for (const PlayedBlock& b : h.played) pcm.insert(pcm.end(), b.data.begin(), b.data.end());
    const std::vector<double> want = test_support::Envelope(speech.data);
    const std::vector<double> got = test_support::Envelope(pcm);
    h.correlation = test_support::BestCorrelation(want, got, 19);
    h.worst_second = WorstSecond(want, got);
    return h;
  }

  // The player started once and was never cut: every block whole, and none waiting longer
  // after the one before than `longest_gap` (a restart would hold a new 435 ms pre-roll).
  static testing::AssertionResult OneStream(const std::vector<PlayedBlock>& played,
                                            Millis longest_gap = 0ms) {
    if (played.empty()) return testing::AssertionFailure() << "nothing played";
    for (std::size_t i = 0; i < played.size(); ++i) {
      if (!played[i].complete) return testing::AssertionFailure() << "block " << i << " cut";
      if (i > 0 && played[i].start - played[i - 1].end > longest_gap) {
        return testing::AssertionFailure()
               << (played[i].start - played[i - 1].end).count() << " ms before block " << i;
      }
    }
    return testing::AssertionSuccess();
  }

  WorldClient& a_ = AddClient("alice", "203.0.113.5");
  WorldClient& b_ = AddClient("bob", "203.0.113.7");
  std::size_t decoded_ = 0;
};

TEST_F(BadNetworkTest, LossAndJitterKeepSpeechRecognisableWithoutARestart) {
  LinkProfile link = kJittery;
  link.loss = 0.05;
  const Hearing h = Say(link);
  ASSERT_GT(h.sent, 100u);
  EXPECT_LT(h.decoded, h.sent);  // the link did lose some
  EXPECT_GT(h.decoded, h.sent * 9 / 10);
  // Each lost datagram takes a buffer from the cushion the pre-roll built, so a long stream
  // runs dry for a moment at a late datagram now and then; it never starts over.
  EXPECT_TRUE(OneStream(h.played, 50ms));
  EXPECT_GT(h.worst_second, 0.6);  // 0.78 here; the same played backwards: 0.23
}

TEST_F(BadNetworkTest, EveryDatagramIsPlayedOnceWhateverCopiesOrOrderTheNetworkMakes) {
  struct Case {
    const char* name;
    LinkProfile link;
  };
  const Case cases[] = {
      {"every datagram twice, together", {.delay = 20ms, .duplicate = 1}},
      {"a third twice, up to 8 ms apart", {.delay = 20ms, .jitter = 8ms, .duplicate = 0.3}},
      {"a fifth held back 50 ms", {.delay = 20ms, .reorder = 0.2, .reorder_hold = 50ms}},
      {"some held back past the end", {.delay = 20ms, .reorder = 0.03, .reorder_hold = 700ms}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world_.RunFor(2s);
    const Hearing h = Say(c.link);
    ASSERT_GT(h.sent, 100u);
    EXPECT_EQ(h.decoded, h.sent);
    EXPECT_GT(h.worst_second, 0.6);
  }
  // Nothing stalled: the next sentence over a good link is heard whole, on time.
  world_.RunFor(2s);
  const Hearing after = Say({.delay = 20ms});
  EXPECT_EQ(after.decoded, after.sent);
  EXPECT_TRUE(OneStream(after.played));
  EXPECT_GT(after.correlation, 0.85);
}

}  // namespace
}  // namespace corvane
