#include "headless/echo_peer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/runtime/sim_host.h"
#include "platform/runtime/sim_world.h"

namespace corvane {
namespace {

constexpr std::size_t kRate = 22050;

std::vector<std::uint8_t> Bytes(const std::vector<std::int16_t>& samples) {
  std::vector<std::uint8_t> pcm;
  for (const std::int16_t s : samples) {
    pcm.push_back(static_cast<std::uint8_t>(s & 0xFF));
    pcm.push_back(static_cast<std::uint8_t>((s >> 8) & 0xFF));
  }
  return pcm;
}

std::vector<std::int16_t> Samples(const std::vector<std::uint8_t>& pcm) {
  std::vector<std::int16_t> samples(pcm.size() / 2);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<std::int16_t>(pcm[2 * i] | pcm[2 * i + 1] << 8);
  }
  return samples;
}

// The level of the 1280-byte block `block` of `pcm`: its mean magnitude in thousands.
long Level(const std::vector<std::uint8_t>& pcm, std::size_t block) {
  const std::vector<std::int16_t> samples = Samples(
      std::vector<std::uint8_t>(pcm.begin() + block * 1280, pcm.begin() + (block + 1) * 1280));
  double sum = 0;
  for (const std::int16_t s : samples) sum += std::abs(s);
  return std::lround(sum / samples.size() / 1000);
}

class EchoPeerTest : public ::testing::Test {
 protected:
  // Hears one 1280-byte block from `peer` whose Level is `value`.
  void Hear(const std::string& peer, std::uint8_t value) {
    std::vector<std::int16_t> samples(640);
    for (std::size_t i = 0; i < samples.size(); ++i) {
      samples[i] = static_cast<std::int16_t>((i % 2 == 0 ? 1000 : -1000) * value);
    }
    echo_.Heard(peer, Bytes(samples));
  }
  std::vector<std::uint8_t> ReadMic(std::size_t bytes) {
    std::vector<std::uint8_t> out(bytes, 0xEE);
    mic_->Read(out);
    return out;
  }

  SimWorld world_{3};
  SimHost& host_ = world_.AddHost("echo", "10.0.0.9");
  std::vector<bool> talk_;
  EchoPeer echo_{host_, [this](bool on) { talk_.push_back(on); }};
  std::unique_ptr<PcmSource> mic_ = echo_.MakeMicrophone();
};

TEST_F(EchoPeerTest, SendsATransmissionBackOnceItsPauseIsOver) {
  EXPECT_EQ(ReadMic(4), std::vector<std::uint8_t>(4, 0));  // silence while nothing waits
  for (int i = 0; i < 3; ++i) {
    Hear("A", static_cast<std::uint8_t>(i + 1));
    world_.RunFor(Millis(29));
  }
  world_.RunFor(Millis(450));  // a pause of at most 500 ms: still the same transmission
  EXPECT_TRUE(talk_.empty());
  EXPECT_EQ(echo_.Pending(), 0u);
  world_.RunFor(Millis(120));
  ASSERT_EQ(talk_, std::vector<bool>{true});
  EXPECT_EQ(echo_.Pending(), 3u * 1280);

  std::vector<std::uint8_t> heard = ReadMic(4 * 1280);
  EXPECT_EQ(Level(heard, 0), 1);
  EXPECT_EQ(Level(heard, 1), 2);
  EXPECT_EQ(Level(heard, 2), 3);
  EXPECT_EQ(heard[3 * 1280 - 1] & 0x80, 0x80) << "the last sample, -3000, is there";
  EXPECT_EQ(heard[3 * 1280], 0);
  world_.RunFor(EchoPeer::kPoll);
  EXPECT_EQ(talk_, (std::vector<bool>{true, false}));
}

TEST_F(EchoPeerTest, TransmissionsOfTwoPeersQueueInTheOrderTheyEnded) {
  Hear("A", 1);
  world_.RunFor(Millis(200));
  Hear("B", 2);
  world_.RunFor(Millis(400));  // A has ended, B not yet
  EXPECT_EQ(echo_.Pending(), 1280u);
  world_.RunFor(Millis(300));
  EXPECT_EQ(echo_.Pending(), 2u * 1280);
  const std::vector<std::uint8_t> heard = ReadMic(2 * 1280);
  EXPECT_EQ(Level(heard, 0), 1);
  EXPECT_EQ(Level(heard, 1), 2);
  world_.RunFor(EchoPeer::kPoll);
  EXPECT_EQ(talk_, (std::vector<bool>{true, false}));
}

TEST_F(EchoPeerTest, ALongTransmissionIsCutToTheLimit) {
  const int blocks = static_cast<int>(EchoPeer::kMaxTransmission.count() / 29) + 50;
  for (int i = 0; i < blocks; ++i) Hear("A", 7);
  world_.RunFor(Millis(600));
  EXPECT_EQ(echo_.Pending(), 44100u * EchoPeer::kMaxTransmission.count() / 1000);
}

TEST_F(EchoPeerTest, NoMoreThanTheLimitWaitAtOnce) {
  for (std::size_t i = 0; i <= EchoPeer::kMaxWaiting; ++i) {
    Hear("P" + std::to_string(i), static_cast<std::uint8_t>(i + 1));
  }
  world_.RunFor(Millis(600));
  EXPECT_EQ(echo_.Pending(), EchoPeer::kMaxWaiting * 1280);
  const std::vector<std::uint8_t> heard = ReadMic((EchoPeer::kMaxWaiting + 1) * 1280);
  EXPECT_EQ(Level(heard, EchoPeer::kMaxWaiting - 1), static_cast<long>(EchoPeer::kMaxWaiting));
  EXPECT_EQ(Level(heard, EchoPeer::kMaxWaiting), 0) << "the ninth is not echoed";
}

// The codec decodes digital silence to a flat +16, so a transmission from a microphone that
// delivers digital silence ends on that offset. Echoed as it was, the step from it to the
// echo peer's own silence came back from the codec as a thump: the echo ends at silence,
// whatever the offset, and the speech in it keeps its level.
TEST(EchoPeerOffsetTest, EchoEndsAtSilenceAndKeepsTheSpeech) {
  constexpr double kPi = 3.14159265358979323846;
  for (const int offset : {16, -300, 1200}) {
    std::vector<std::int16_t> heard;
    for (std::size_t i = 0; i < kRate / 2; ++i) {  // 0.5 s of a 440 Hz tone
      heard.push_back(static_cast<std::int16_t>(
          offset + std::lround(8000 * std::sin(2 * kPi * 440 * static_cast<double>(i) / kRate))));
    }
    heard.insert(heard.end(), kRate * 3 / 10, static_cast<std::int16_t>(offset));  // 0.3 s tail

    SimWorld world{3};
    SimHost& host = world.AddHost("echo", "10.0.0.9");
    EchoPeer echo(host, [](bool) {});
    echo.Heard("A", Bytes(heard));
    world.RunFor(Millis(600));
    std::vector<std::uint8_t> pcm(heard.size() * 2);
    echo.MakeMicrophone()->Read(pcm);
    const std::vector<std::int16_t> echoed = Samples(pcm);

    for (std::size_t i = echoed.size() - kRate / 100; i < echoed.size(); ++i) {
      ASSERT_LE(std::abs(echoed[i]), 1) << "offset " << offset << ": the echo ends at silence";
    }
    double sum = 0;
    double squares = 0;
    const std::size_t from = kRate / 10;
    const std::size_t to = kRate * 4 / 10;
    for (std::size_t i = from; i < to; ++i) {
      sum += echoed[i];
      squares += static_cast<double>(echoed[i]) * echoed[i];
    }
    EXPECT_NEAR(sum / (to - from), 0, 20) << "offset " << offset;
    EXPECT_NEAR(std::sqrt(squares / (to - from)), 8000 / std::sqrt(2.0), 8000 * 0.02)
        << "offset " << offset << ": the tone keeps its level";
  }
}

}  // namespace
}  // namespace corvane
