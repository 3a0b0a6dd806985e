// Speech end to end: A's microphone, the server, B's player.
#include <stdlib.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "audio/wav_file.h"
#include "voice/voice_fixture.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

std::vector<double> Envelope(const std::vector<std::uint8_t>& pcm) {
  constexpr std::size_t kWindow = 220;  // 10 ms
  std::vector<double> env(pcm.size() / 2 / kWindow);
  for (std::size_t f = 0; f < env.size(); ++f) {
    double sum = 0;
    for (std::size_t i = 0; i < kWindow; ++i) {
      const std::size_t at = 2 * (f * kWindow + i);
      const double s = static_cast<std::int16_t>(pcm[at] | (pcm[at + 1] << 8));
      sum += s * s;
    }
    env[f] = std::sqrt(sum / kWindow);
  }
  return env;
}

// Pearson correlation of `a` with `b` shifted by `lag` windows, over the overlap.
double Correlation(const std::vector<double>& a, const std::vector<double>& b, std::size_t lag) {
  const std::size_t n = std::min(a.size(), b.size() - std::min(b.size(), lag));
  if (n < 10) return 0;
  double ma = 0, mb = 0;
  for (std::size_t i = 0; i < n; ++i) ma += a[i] / n, mb += b[i + lag] / n;
  double sab = 0, saa = 0, sbb = 0;
  for (std::size_t i = 0; i < n; ++i) {
    sab += (a[i] - ma) * (b[i + lag] - mb);
    saa += (a[i] - ma) * (a[i] - ma);
    sbb += (b[i + lag] - mb) * (b[i + lag] - mb);
  }
  return sab / std::sqrt(saa * sbb);
}

WavAudio Speech() {
  std::string dir = (fs::temp_directory_path() / "corvane-voice-XXXXXX").string();
  if (mkdtemp(dir.data()) == nullptr) return {};
  const fs::path wav = fs::path(dir) / "speech.wav";
  const std::string command = "espeak-ng -v en -w '" + wav.string() +
                              "' 'the quick brown fox jumps over the lazy dog' 2>/dev/null";
  WavAudio audio;
  if (std::system(command.c_str()) == 0) audio = ReadWavFile(wav);
  fs::remove_all(dir);
  return audio;
}

class SpeechTest : public VoiceWorldTest {
 protected:
  SpeechTest() {
    StartServer();
    world_.RunUntil([&] { return !a_.Members().empty() && !b_.Members().empty(); }, 60s);
  }
  WorldClient& a_ = AddClient("alice", "203.0.113.5");
  WorldClient& b_ = AddClient("bob", "203.0.113.7");
};

TEST_F(SpeechTest, SpeechFromOneMicrophoneIsHeardInOrderAtTheOtherClient) {
  const WavAudio speech = Speech();
  ASSERT_FALSE(speech.data.empty()) << "espeak-ng is needed";
  ASSERT_TRUE(speech.format.IsEqual(MicrophoneFormat()));
  ASSERT_EQ(a_.Members(), std::vector<std::string>{"bob"});

  std::vector<std::vector<std::uint8_t>> decoded;
  b_.core->SetDecodedVoiceHandler([&](std::string_view id, std::span<const std::uint8_t> pcm) {
    EXPECT_EQ(id, a_.core->Sys().ClientID.view());
    decoded.emplace_back(pcm.begin(), pcm.end());
  });
  a_.core->ToggleVox();
  a_.core->PressTalk();
  a_.wave->SetCaptureSource(
      std::make_unique<MemoryPcmSource>(DeviceFormatOf(speech.format), speech.data, false));
  const Millis duration{speech.data.size() * 1000 / 44100};
  world_.RunFor(duration + 100ms);
  a_.core->ReleaseTalk();
  world_.RunFor(2s);

  const auto sent = VoiceSent(a_);
  const auto heard = Heard(b_, 1);
  ASSERT_GE(sent.size(), speech.data.size() / 1280);
  EXPECT_EQ(heard.size(), sent.size());
  EXPECT_EQ(decoded.size(), sent.size());
  EXPECT_GE(heard.front().start, sent.front().time + 14 * 29ms);  // after the pre-roll

  std::vector<std::uint8_t> played;
  for (const PlayedBlock& b : heard) played.insert(played.end(), b.data.begin(), b.data.end());
  const std::vector<double> want = Envelope(speech.data), got = Envelope(played);
  double best = -1;
  for (std::size_t lag = 0; lag < 20; ++lag) best = std::max(best, Correlation(want, got, lag));
  EXPECT_GT(best, 0.85);
  // The same speech reversed (blocks out of order) does not pass that bound.
  std::vector<double> reversed(got.rbegin(), got.rend());
  double wrong = -1;
  for (std::size_t lag = 0; lag < 20; ++lag)
    wrong = std::max(wrong, Correlation(want, reversed, lag));
  EXPECT_LT(wrong, 0.85);
}

}  // namespace
}  // namespace corvane
