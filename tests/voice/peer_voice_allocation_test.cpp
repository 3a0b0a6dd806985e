// A peer's voice chain takes datagrams without allocating once it runs, whatever its pre-roll.
#include <gtest/gtest.h>

#include <vector>

#include "heap_counter.h"
#include "platform/runtime/sim_world.h"
#include "platform/wave/sim_wave_devices.h"
#include "voice/peer_voice.h"

namespace corvane {
namespace {

using std::chrono_literals::operator""ms;

TEST(PeerVoiceAllocation, SteadyVoiceDoesNotAllocateWithEitherPreroll) {
  CORVANE_REQUIRE_HEAP_COUNT();
  // 130 bytes of GSM as two 65-byte blocks; any bytes decode to some sound.
  std::vector<std::uint8_t> gsm(130);
  for (std::size_t i = 0; i < gsm.size(); ++i) gsm[i] = static_cast<std::uint8_t>(7 * i);
  for (const bool low_latency : {false, true}) {
    SCOPED_TRACE(low_latency);
    SimWorld world(5);
    SimHost& host = world.AddHost("listener", "10.0.0.1");
    SimWaveDevices devices(host);
    devices.Recorder().SetEnabled(false);
    TClient peer;
    peer.ClientID = "123456780123";
    const DecodedVoiceHandler none;
    PeerVoice voice(host, devices, peer, none, [low_latency] { return low_latency; });
    // Datagrams at the pace the player plays them (a faster sender would deepen its queue, and
    // the pool grows with the queue), every fifth 50 ms late.
    const Millis start = host.now();
    std::size_t allocations = 0;
    for (int i = 0; i < 400; ++i) {
      world.RunFor(start + Millis(i * 29025 / 1000) + (i % 5 == 4 ? 50ms : 0ms) - host.now());
      const std::size_t before = test_support::HeapAllocations();
      voice.Convert(gsm);
      if (i >= 100) allocations += test_support::HeapAllocations() - before;
      peer.LastVoice = host.now();
    }
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(voice.Preroll(), low_latency ? 3 : kPlayerPreroll);
  }
}

}  // namespace
}  // namespace corvane
