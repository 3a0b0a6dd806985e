#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "audio/audio_in.h"
#include "audio/audio_out.h"
#include "heap_counter.h"
#include "platform/runtime/sim_world.h"
#include "platform/wave/pcm_source.h"
#include "platform/wave/sim_wave_devices.h"

namespace corvane {
namespace {

constexpr WaveFormat kVoice{kWaveFormatPcm, 1, 22050, 2, 16};

// A microphone and a loudspeaker on simulated devices, each opened and run for a few blocks
// before counting: from then on every 1280-byte block is recorded or played, handed on and
// requeued without touching the heap (the world's event queue, the devices' finished-buffer
// reports and their timers included).
class WaveAllocationTest : public testing::Test {
 protected:
  void SetUp() override { CORVANE_REQUIRE_HEAP_COUNT(); }

  SimWorld world_{5};
  SimHost& host_ = world_.AddHost("client", "10.0.0.1");
  SimWaveDevices devices_{host_};
};

TEST_F(WaveAllocationTest, CaptureAllocatesNothingPerBlock) {
  devices_.SetCaptureSource(std::make_unique<ToneSource>(kVoice, 440, 0.5));
  TdeAudioIn mic(devices_);
  mic.SetFormat(TdeWaveFormat::Pcm(1, 22050, 16));
  mic.SetBufferSize(1280);
  std::uint64_t blocks = 0;
  std::uint64_t wanted = 8;
  mic.OnAudioRecorded = [&](TdeAudioComponent&, const std::uint8_t*, std::size_t size) {
    if (size == 1280) ++blocks;
  };
  const std::function<bool()> done = [&] { return blocks >= wanted; };
  const std::size_t at_open = corvane::test_support::HeapAllocations();
  mic.Open();
  EXPECT_GT(corvane::test_support::HeapAllocations(),
            at_open);  // the count does see the buffers being made
  ASSERT_TRUE(world_.RunUntil(done, Millis(1000)));

  const std::size_t before = corvane::test_support::HeapAllocations();
  wanted += 200;
  ASSERT_TRUE(world_.RunUntil(done, Millis(10000)));
  EXPECT_EQ(corvane::test_support::HeapAllocations(), before);
  mic.Close();
}

TEST_F(WaveAllocationTest, PlaybackAllocatesNothingPerBlockWithTheRecorderOff) {
  devices_.Recorder().SetEnabled(false);
  TdeAudioOut player(devices_);
  player.SetFormat(TdeWaveFormat::Pcm(1, 22050, 16));
  player.SetBufferCount(0);  // no pre-roll: each block is written as it comes
  std::uint64_t played = 0;
  std::uint64_t wanted = 0;
  player.OnAudioPlayed = [&](TdeAudioComponent&, const std::uint8_t*, std::size_t) { ++played; };
  const std::function<bool()> done = [&] { return played >= wanted; };
  player.Open();
  const std::vector<std::uint8_t> block(1280, 0x11);
  auto play_blocks = [&](int count) {
    for (int i = 0; i < count; ++i) {
      player.Play(block.data(), block.size());
      wanted = played + 1;
      world_.RunUntil(done, Millis(1000));
    }
  };
  play_blocks(8);
  ASSERT_GT(played, 0u);

  const std::size_t before = corvane::test_support::HeapAllocations();
  const std::uint64_t played_before = played;
  play_blocks(200);
  EXPECT_EQ(corvane::test_support::HeapAllocations(), before);
  EXPECT_EQ(played - played_before, 200u);
  EXPECT_TRUE(devices_.Recorder().Blocks().empty());
  player.Close();
}

}  // namespace
}  // namespace corvane
