// The audio paths per 1280-byte voice buffer: the level tap, and capture and playback on
// simulated devices, each with the heap allocations it makes once running.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "allocation_counter.h"
#include "audio/audio_control_source.h"
#include "audio/audio_in.h"
#include "audio/audio_out.h"
#include "audio/audio_subject.h"
#include "platform/runtime/sim_host.h"
#include "platform/runtime/sim_world.h"
#include "platform/wave/pcm_source.h"
#include "platform/wave/sim_wave_devices.h"

namespace corvane {
namespace {

constexpr WaveFormat kVoice{kWaveFormatPcm, 1, 22050, 2, 16};

// Hands fixed blocks of microphone audio to whatever observes it.
class BlockFeeder : public TdeAudioComponent {
 public:
  IdeAudioSubject* AsAudioSubject() override { return &subject; }
  TdeWaveFormat format = TdeWaveFormat::Pcm(1, 22050, 16);
  TdeAudioSubject subject{*this, format};
};

std::vector<std::uint8_t> ToneBlock() {
  ToneSource tone(kVoice, 440, 0.5);
  std::vector<std::uint8_t> block(1280);
  tone.Read(block);
  return block;
}

void BM_LevelTapPerBlock(benchmark::State& state) {
  BlockFeeder feeder;
  TdeAudioControlSource tap;
  tap.SetAudioSource(&feeder);
  const std::vector<std::uint8_t> block = ToneBlock();
  for (int i = 0; i < 4; ++i) feeder.subject.Notify(block.data(), block.size());
  bench::AllocationMeter meter;
  for (auto _ : state) {
    feeder.subject.Notify(block.data(), block.size());
    benchmark::DoNotOptimize(tap.LeftLevel());
  }
  meter.Report(state);
}
BENCHMARK(BM_LevelTapPerBlock);

// One iteration: the simulated microphone fills one more buffer and hands it on.
void BM_CapturePerBlock(benchmark::State& state) {
  SimWorld world(7);
  SimHost& host = world.AddHost("client", "10.0.0.1");
  SimWaveDevices devices(host);
  devices.SetCaptureSource(std::make_unique<ToneSource>(kVoice, 440, 0.5));
  TdeAudioIn mic(devices);
  mic.SetFormat(TdeWaveFormat::Pcm(1, 22050, 16));
  mic.SetBufferSize(1280);
  std::uint64_t buffers = 0;
  std::uint64_t wanted = 0;
  mic.OnAudioRecorded = [&](TdeAudioComponent&, const std::uint8_t*, std::size_t) { ++buffers; };
  const std::function<bool()> done = [&] { return buffers >= wanted; };
  mic.Open();
  wanted = 4;
  world.RunUntil(done, Millis(1000));
  bench::AllocationMeter meter;
  for (auto _ : state) {
    ++wanted;
    world.RunUntil(done, Millis(1000));
  }
  meter.Report(state);
  mic.Close();
}
BENCHMARK(BM_CapturePerBlock);

// One iteration: a block is written to the simulated loudspeaker and played out.
void BM_PlaybackPerBlock(benchmark::State& state) {
  SimWorld world(7);
  SimHost& host = world.AddHost("client", "10.0.0.1");
  SimWaveDevices devices(host);
  // The recorder's copy of each block is a test aid, not part of the playback path.
  devices.Recorder().SetEnabled(false);
  TdeAudioOut player(devices);
  player.SetFormat(TdeWaveFormat::Pcm(1, 22050, 16));
  player.SetBufferCount(0);
  std::uint64_t played = 0;
  std::uint64_t wanted = 0;
  player.OnAudioPlayed = [&](TdeAudioComponent&, const std::uint8_t*, std::size_t) { ++played; };
  const std::function<bool()> done = [&] { return played >= wanted; };
  player.Open();
  const std::vector<std::uint8_t> block = ToneBlock();
  for (wanted = 1; wanted <= 4; ++wanted) {
    player.Play(block.data(), block.size());
    world.RunUntil(done, Millis(1000));
  }
  bench::AllocationMeter meter;
  for (auto _ : state) {
    player.Play(block.data(), block.size());
    world.RunUntil(done, Millis(1000));
    ++wanted;
  }
  meter.Report(state);
  player.Close();
}
BENCHMARK(BM_PlaybackPerBlock);

}  // namespace
}  // namespace corvane
