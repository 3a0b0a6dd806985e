#include "headless/echo_peer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/sim_host.h"
#include "platform/runtime/sim_world.h"

namespace corvane {
namespace {

class EchoPeerTest : public ::testing::Test {
 protected:
  // Hears one 1280-byte block filled with `value` from `peer`.
  void Hear(const std::string& peer, std::uint8_t value) {
    const std::vector<std::uint8_t> block(1280, value);
    echo_.Heard(peer, block);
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

  std::vector<std::uint8_t> heard = ReadMic(3 * 1280 + 10);
  EXPECT_EQ(heard[0], 1);
  EXPECT_EQ(heard[1280], 2);
  EXPECT_EQ(heard[2 * 1280 + 1279], 3);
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
  EXPECT_EQ(heard[0], 1);
  EXPECT_EQ(heard[1280], 2);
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
  EXPECT_EQ(heard[(EchoPeer::kMaxWaiting - 1) * 1280], EchoPeer::kMaxWaiting);
  EXPECT_EQ(heard[EchoPeer::kMaxWaiting * 1280], 0) << "the ninth is not echoed";
}

}  // namespace
}  // namespace corvane
