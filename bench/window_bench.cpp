// The desktop windows' share of a received voice datagram: one peer talks to a client whose
// main window is shown (offscreen) with both level displays attached; each iteration
// handles one dgVoice, lets the world play one more block and lets Qt paint what changed.
// Argument: without (0) or with (1) the windows, so the two rows side by side show what
// the windows add per datagram in time and allocations: in the datagram's own work (the
// displays only schedule a repaint) and in Qt's painting, once per block played.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <functional>
#include <memory>

#include "allocation_counter.h"
#include "protocol/peer_datagram.h"
#include "protocol/voice_payload.h"
#include "shell/desktop_notices.h"
#include "shell/desktop_shell.h"
#include "shell/main_window.h"
#include "voice_bench_fixture.h"

namespace corvane {
namespace {

using namespace corvane::bench;

void BM_ReceiveWithWindows(benchmark::State& state) {
  VoiceBench bench(1);
  DesktopNotices notices;
  std::unique_ptr<DesktopShell> shell;
  if (state.range(0) != 0) {
    shell = std::make_unique<DesktopShell>(bench.Core(), notices, false);
    shell->CoreStarted();
    shell->Main().show();
  }
  TAudio& audio = bench.Core().Audio();
  const auto bytes =
      MakeVoice({.Channel = 1, .ClientID = bench.Peer(0).ClientID, .Encrypted = true}, GsmBytes(),
                audio.LbDES);
  const TPeerDatagram datagram = DecodePeerDatagram(*bytes);
  const Endpoint from = bench.PeerEndpoint(0);
  auto& player = dynamic_cast<PeerVoice&>(*bench.Peer(0).Voice).Player;
  std::uint64_t played = 0;
  std::uint64_t wanted = 0;
  player.OnAudioPlayed = [&](TdeAudioComponent&, const std::uint8_t*, std::size_t) { ++played; };
  const std::function<bool()> done = [&] { return played >= wanted; };
  // The datagram's own work, then Qt's painting of what it changed; counted apart.
  std::uint64_t datagram_allocations = 0;
  std::uint64_t paint_allocations = 0;
  const auto one = [&] {
    std::uint64_t start = AllocationCount();
    bench.KeepPeersAlive();
    bench.Core().Receiver().OnVoice(datagram, from);
    ++wanted;
    bench.World().RunUntil(done, 1000ms);
    datagram_allocations += AllocationCount() - start;
    start = AllocationCount();
    QCoreApplication::processEvents();  // the displays repaint here
    paint_allocations += AllocationCount() - start;
  };
  for (int i = 0; i < player.BufferCount() + 16; ++i) one();  // pre-roll, steady playing

  datagram_allocations = paint_allocations = 0;
  for (auto _ : state) one();
  using benchmark::Counter;
  state.counters["datagram allocs/iter"] =
      Counter(static_cast<double>(datagram_allocations), Counter::kAvgIterations);
  state.counters["paint allocs/iter"] =
      Counter(static_cast<double>(paint_allocations), Counter::kAvgIterations);
  player.OnAudioPlayed = nullptr;
}
BENCHMARK(BM_ReceiveWithWindows)->ArgName("windows")->Arg(0)->Arg(1);

}  // namespace
}  // namespace corvane

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
