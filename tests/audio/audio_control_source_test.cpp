#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "audio/audio_control_source.h"
#include "audio/audio_in.h"
#include "audio/audio_observer.h"
#include "audio/audio_subject.h"
#include "platform/wave/pcm_source.h"
#include "sim_audio_fixture.h"

namespace corvane {
namespace {

// A component that delivers blocks of 16-bit samples in a format of our choosing.
class Feeder : public TdeAudioComponent {
 public:
  IdeAudioSubject* AsAudioSubject() override { return &subject; }
  void Feed(const std::vector<std::int16_t>& samples) {
    std::vector<std::uint8_t> bytes(samples.size() * 2);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    subject.Notify(bytes.data(), bytes.size());
  }
  TdeWaveFormat format = TdeWaveFormat::Pcm(1, 22050, 16);
  TdeAudioSubject subject{*this, format};
};

class Display : public TdeAudioComponent {
 public:
  explicit Display(std::vector<std::string>& log) : log_(log) {}
  std::size_t last_size = 0;
  TdeAudioObserver observer{*this, [this](IdeAudioSubject&, const std::uint8_t*, std::size_t n) {
                              log_.push_back("display");
                              last_size = n;
                            }};

 private:
  std::vector<std::string>& log_;
};

class ControlSourceTest : public ::testing::Test {
 protected:
  ControlSourceTest() {
    tap_.SetAudioSource(&feeder_);
    display_.observer.SetSource(&tap_);
    tap_.OnDataChanged = [this](TdeAudioComponent&) { log_.push_back("changed"); };
  }
  std::vector<std::string> log_;
  Feeder feeder_;
  TdeAudioControlSource tap_;
  Display display_{log_};
};

TEST_F(ControlSourceTest, AFullScaleMicrophoneBufferReachesFullLevelOnBothChannels) {
  feeder_.Feed(std::vector<std::int16_t>(640, 32767));
  feeder_.Feed(std::vector<std::int16_t>(640, 32767));
  ASSERT_GT(tap_.SampleCount(), 1000);  // 640 samples at 22050 Hz are 1393 at 48000 Hz
  EXPECT_EQ(tap_.LeftLevel(), 32767);
  EXPECT_EQ(tap_.RightLevel(), 32767);
  EXPECT_TRUE(std::equal(tap_.LeftSamples().begin(), tap_.LeftSamples().end(),
                         tap_.RightSamples().begin()));
  EXPECT_EQ(log_, (std::vector<std::string>{"display", "changed", "display", "changed"}));
  EXPECT_EQ(display_.last_size, static_cast<std::size_t>(tap_.SampleCount()) * 4);
}

TEST_F(ControlSourceTest, MinusFullScaleHasNoSixteenBitMagnitude) {
  feeder_.format = TdeAudioControlSource::AnalysisFormat();
  std::vector<std::int16_t> stereo(200, 0);
  stereo[10] = -32768;  // left
  stereo[21] = -32767;  // right
  feeder_.Feed(stereo);
  EXPECT_EQ(tap_.SampleCount(), 100);
  EXPECT_EQ(tap_.LeftLevel(), 0);
  EXPECT_EQ(tap_.RightLevel(), 32767);
  EXPECT_EQ(tap_.LeftSamples()[5], -32768);
  EXPECT_EQ(tap_.RightSamples()[10], -32767);
}

TEST_F(ControlSourceTest, FollowsAChangeOfTheSourceFormat) {
  feeder_.Feed(std::vector<std::int16_t>(640, 1000));
  EXPECT_TRUE(tap_.Converter().FormatIn().IsEqual(TdeWaveFormat::Pcm(1, 22050, 16)));

  feeder_.format = TdeAudioControlSource::AnalysisFormat();
  feeder_.Feed(std::vector<std::int16_t>{1, 2, 3, -4});
  EXPECT_TRUE(tap_.Converter().FormatIn().IsEqual(TdeAudioControlSource::AnalysisFormat()));
  EXPECT_EQ(tap_.SampleCount(), 2);
  EXPECT_EQ(tap_.LeftLevel(), 3);
  EXPECT_EQ(tap_.RightLevel(), 4);
}

TEST_F(ControlSourceTest, ABlockThatConvertsToNothingLeavesNoSamples) {
  feeder_.format = TdeAudioControlSource::AnalysisFormat();
  feeder_.Feed(std::vector<std::int16_t>{5000, 5000});
  ASSERT_EQ(tap_.SampleCount(), 1);
  feeder_.Feed(std::vector<std::int16_t>{7000});  // half a frame: held for the next block
  EXPECT_EQ(tap_.SampleCount(), 0);
  EXPECT_EQ(tap_.LeftLevel(), 0);
  EXPECT_EQ(log_.size(), 4u) << "the displays hear of it all the same";
}

// A tap told to rest unwatched does no work while nothing watches it, and comes back as a
// fresh tap would; any other tap measures every block, watched or not (voice activation
// reads the microphone's level without watching its tap).
TEST(ControlSourceRestTest, RestsOnlyWhileUnwatchedAndComesBackAsAFreshTap) {
  const std::vector<std::int16_t> loud(640, 20000);
  std::vector<std::int16_t> ramp(640);
  for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<std::int16_t>(i * 40 - 9000);
  std::vector<std::string> log;

  Feeder feeder;
  TdeAudioControlSource always;
  always.SetAudioSource(&feeder);
  TdeAudioControlSource resting;
  resting.SetRestsUnwatched(true);
  resting.SetAudioSource(&feeder);

  feeder.Feed(loud);
  EXPECT_GT(always.LeftLevel(), 15000) << "unwatched, but not resting";
  EXPECT_GT(always.SampleCount(), 1000);
  EXPECT_FALSE(resting.Converter().Active());
  EXPECT_EQ(resting.SampleCount(), 0);
  EXPECT_EQ(resting.LeftLevel(), 0);
  EXPECT_EQ(resting.RightLevel(), 0);

  // Watched through OnDataChanged, then through a display.
  resting.OnDataChanged = [&](TdeAudioComponent&) { log.push_back("changed"); };
  feeder.Feed(loud);
  EXPECT_GT(resting.LeftLevel(), 15000);
  resting.OnDataChanged = nullptr;
  feeder.Feed(loud);
  EXPECT_EQ(resting.LeftLevel(), 0) << "resting again";
  Display display(log);
  display.observer.SetSource(&resting);
  feeder.Feed(ramp);
  EXPECT_EQ(log, (std::vector<std::string>{"changed", "display"}));

  // What the display saw is what a tap set up only now makes of the same block.
  Feeder fresh_feeder;
  TdeAudioControlSource fresh;
  fresh.SetAudioSource(&fresh_feeder);
  fresh_feeder.Feed(ramp);
  ASSERT_GT(fresh.SampleCount(), 0);
  EXPECT_TRUE(std::ranges::equal(resting.LeftSamples(), fresh.LeftSamples()));
  EXPECT_EQ(resting.LeftLevel(), fresh.LeftLevel());
}

// The microphone's tap gives the level of what is being captured.
class MicrophoneLevelTest : public SimAudioTest {};

TEST_F(MicrophoneLevelTest, EveryCapturedBufferYieldsItsShareAndLevel) {
  devices_.SetCaptureSource(std::make_unique<ToneSource>(VoiceDeviceFormat(), 440, 0.5));
  TdeAudioIn mic(devices_);
  mic.SetFormat(VoiceFormat());
  mic.SetBufferSize(1280);
  TdeAudioControlSource tap;
  tap.SetAudioSource(&mic);
  // 640 samples at 22050 Hz make 1393.2 frames at 48000 Hz.
  constexpr double kShare = 640.0 * 48000 / 22050;
  std::vector<int> counts;
  std::vector<int> levels;
  mic.OnAudioRecorded = [&](TdeAudioComponent&, const std::uint8_t*, std::size_t) {
    // The tap has measured this buffer before the handler runs.
    counts.push_back(tap.SampleCount());
    levels.push_back(tap.LeftLevel());
  };
  mic.Open();
  world_.RunFor(VoiceBufferDue(20));
  ASSERT_EQ(counts.size(), 20u);
  for (std::size_t k = 0; k < counts.size(); ++k) {
    EXPECT_NEAR(counts[k], kShare, 5) << "buffer " << k;
    EXPECT_NEAR(levels[k], 16384, 400) << "buffer " << k;
  }
}

}  // namespace
}  // namespace corvane
