// The voice paths of one client per datagram, plain and enciphered, with 1, 10 and 100 peers:
// receiving (decipher, decode, measure the arrival's lateness, queue into the peer's player;
// with the low-latency pre-roll off and on) and transmitting one 1280-byte buffer to every
// peer (encode, build, encipher once, fan-out), each beside the bare codec and cipher work on
// the same bytes, and with the heap allocations it makes once running.
//
// Counters: "allocs/iter" is everything the iteration allocates; "voice allocs/iter" is the
// share of the voice code itself (the receive handler, or encoding and fan-out); "runtime
// allocs/iter" is the rest: the simulated network (which copies each datagram it carries),
// event queue and wave devices that carry the datagram and play the block.
#include <gsm.h>
#include <nettle/des.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "app/client_core.h"
#include "platform/runtime/sim_host.h"
#include "platform/runtime/sim_world.h"
#include "platform/store/memory_settings_store.h"
#include "platform/wave/sim_wave_devices.h"
#include "protocol/peer_datagram.h"
#include "protocol/voice_payload.h"
#include "voice/jitter_estimate.h"
#include "voice_bench_fixture.h"

namespace corvane {
namespace {

using namespace corvane::bench;
using std::chrono_literals::operator""ms;

// A peer socket that sends nowhere: the fan-out without the network behind it.
class CountingSocket : public UdpSocket {
 public:
  bool Bind(std::string_view, std::uint16_t) override { return true; }
  std::uint16_t LocalPort() const override { return 1; }
  bool SendTo(std::span<const std::uint8_t>, std::string_view, std::uint16_t) override {
    ++sent;
    return true;
  }
  bool SendTo(std::span<const std::uint8_t>, const Endpoint&) override {
    ++sent;
    return true;
  }
  bool SendFrom(std::span<const std::uint8_t>, const Endpoint&, Ipv4) override {
    ++sent;
    return true;
  }
  void SetReceiveHandler(ReceiveHandler) override {}
  void SetLocalReceiveHandler(LocalReceiveHandler) override {}
  void Close() override {}
  std::uint64_t sent = 0;
};

// Counts allocations into one of two shares. Allocations that the carrying socket makes
// inside voice work (see CarriedSends) move from the voice share to the runtime share.
class SplitMeter {
 public:
  void Voice(const std::function<void()>& work) {
    const std::uint64_t carried = carried_;
    const std::uint64_t all = Count(work);
    voice_ += all - (carried_ - carried);
    runtime_ += carried_ - carried;
  }
  void Runtime(const std::function<void()>& work) { runtime_ += Count(work); }
  // Runs a send of the simulated network and notes what it allocated as carried.
  template <class Send>
  bool Carry(Send send) {
    const std::uint64_t start = bench::AllocationCount();
    const bool sent = send();
    carried_ += bench::AllocationCount() - start;
    return sent;
  }
  void Report(benchmark::State& state) const {
    using benchmark::Counter;
    state.counters["allocs/iter"] =
        Counter(static_cast<double>(voice_ + runtime_), Counter::kAvgIterations);
    state.counters["voice allocs/iter"] =
        Counter(static_cast<double>(voice_), Counter::kAvgIterations);
    state.counters["runtime allocs/iter"] =
        Counter(static_cast<double>(runtime_), Counter::kAvgIterations);
  }

 private:
  static std::uint64_t Count(const std::function<void()>& work) {
    const std::uint64_t start = bench::AllocationCount();
    work();
    return bench::AllocationCount() - start;
  }
  std::uint64_t voice_ = 0;
  std::uint64_t runtime_ = 0;
  std::uint64_t carried_ = 0;
};

// The client's simulated peer socket, its sends metered as carried: the simulated network
// copies every datagram it carries, which a real socket does not, so that copy belongs to
// the runtime's share and not to the voice code's.
class CarriedSends : public UdpSocket {
 public:
  CarriedSends(std::unique_ptr<UdpSocket> inner, SplitMeter& meter)
      : inner_(std::move(inner)), meter_(meter) {}
  bool Bind(std::string_view address, std::uint16_t port) override {
    return inner_->Bind(address, port);
  }
  std::uint16_t LocalPort() const override { return inner_->LocalPort(); }
  bool SendTo(std::span<const std::uint8_t> data, std::string_view host,
              std::uint16_t port) override {
    return meter_.Carry([&] { return inner_->SendTo(data, host, port); });
  }
  bool SendTo(std::span<const std::uint8_t> data, const Endpoint& to) override {
    return meter_.Carry([&] { return inner_->SendTo(data, to); });
  }
  bool SendFrom(std::span<const std::uint8_t> data, const Endpoint& to, Ipv4 local) override {
    return meter_.Carry([&] { return inner_->SendFrom(data, to, local); });
  }
  void SetReceiveHandler(ReceiveHandler handler) override {
    inner_->SetReceiveHandler(std::move(handler));
  }
  void SetLocalReceiveHandler(LocalReceiveHandler handler) override {
    inner_->SetLocalReceiveHandler(std::move(handler));
  }
  void Close() override { inner_->Close(); }
  std::unique_ptr<UdpSocket> Release() { return std::move(inner_); }

 private:
  std::unique_ptr<UdpSocket> inner_;
  SplitMeter& meter_;
};

// One iteration: one dgVoice is handled, from each peer in turn; once every peer has spoken,
// the world runs until each player has played one more block, so no player starves or falls
// behind. Arguments: the number of peers, 1 for an enciphered channel (0 for a plain one),
// and the low-latency pre-roll off (0) or on (1).
void BM_ReceivePerDatagram(benchmark::State& state) {
  const auto peers = static_cast<std::size_t>(state.range(0));
  const bool enciphered = state.range(1) != 0;
  VoiceBench bench(static_cast<int>(peers), state.range(2) != 0);
  TAudio& audio = bench.Core().Audio();
  const std::vector<std::uint8_t> gsm = GsmBytes();
  std::vector<TPeerDatagram> datagrams;
  std::uint64_t played = 0;
  std::uint64_t wanted = 0;
  for (std::size_t i = 0; i < peers; ++i) {
    const auto bytes =
        MakeVoice({.Channel = 1, .ClientID = bench.Peer(i).ClientID, .Encrypted = enciphered}, gsm,
                  audio.LbDES);
    datagrams.push_back(DecodePeerDatagram(*bytes));
    dynamic_cast<PeerVoice&>(*bench.Peer(i).Voice).Player.OnAudioPlayed =
        [&](TdeAudioComponent&, const std::uint8_t*, std::size_t) { ++played; };
  }
  const std::function<bool()> done = [&] { return played >= wanted; };
  VoiceReceiver& receiver = bench.Core().Receiver();
  std::size_t next = 0;
  const auto receive = [&] {
    receiver.OnVoice(datagrams[next], bench.PeerEndpoint(next));
    next = (next + 1) % peers;
  };
  const auto play = [&] {
    wanted += peers;
    bench.World().RunUntil(done, 1000ms);
  };
  // Fill the pre-roll and play a few blocks.
  const int preroll = dynamic_cast<PeerVoice&>(*bench.Peer(0).Voice).Player.BufferCount();
  for (int i = 0; i < preroll; ++i) {
    for (std::size_t p = 0; p < peers; ++p) receive();
    bench.World().RunFor(29ms);
  }
  for (int i = 0; i < 8; ++i) {
    for (std::size_t p = 0; p < peers; ++p) receive();
    play();
  }

  SplitMeter meter;
  for (auto _ : state) {
    if (next == 0) bench.KeepPeersAlive();
    meter.Voice(receive);
    if (next == 0) meter.Runtime(play);
  }
  meter.Report(state);
  for (std::size_t i = 0; i < peers; ++i) {
    dynamic_cast<PeerVoice&>(*bench.Peer(i).Voice).Player.OnAudioPlayed = nullptr;
  }
}
BENCHMARK(BM_ReceivePerDatagram)
    ->ArgNames({"peers", "enciphered", "low_latency"})
    ->ArgsProduct({{1, 10, 100}, {0, 1}, {0, 1}});

// The jitter estimate's share of a received datagram: one arrival, 29 ms after the last.
void BM_JitterEstimateArrival(benchmark::State& state) {
  JitterEstimate estimate;
  Millis now{0};
  estimate.Arrived(now, true);
  std::uint64_t allocations = 0;
  for (auto _ : state) {
    now += 29ms;
    const std::uint64_t start = bench::AllocationCount();
    estimate.Arrived(now, false);
    allocations += bench::AllocationCount() - start;
    benchmark::DoNotOptimize(estimate);
  }
  state.counters["allocs/iter"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_JitterEstimateArrival);

// The bare work of one received datagram: DES of the 136 cipher bytes and two GSM blocks
// (four frames) decoded.
void BM_RawDecipherAndDecode(benchmark::State& state) {
  TLbDES cipher;
  cipher.SetKeyFromPhrase("bench");
  const std::vector<std::uint8_t> gsm_bytes = GsmBytes();
  std::array<std::uint8_t, 3 + kMaxGsmBytes> plain{'K', 'Z', 'W'};
  std::copy_n(gsm_bytes.begin(), std::min(gsm_bytes.size(), kMaxGsmBytes), plain.begin() + 3);
  std::array<std::uint8_t, TLbDES::CipherLength(plain.size())> enciphered{};
  cipher.EncipherBuffer(plain, enciphered);

  gsm g = gsm_create();
  int one = 1;
  gsm_option(g, GSM_OPT_WAV49, &one);
  std::uint8_t key[DES_KEY_SIZE];
  des_fix_parity(DES_KEY_SIZE, key, cipher.GetKey().data());
  std::vector<std::uint8_t> deciphered(enciphered.size());
  gsm_signal samples[640];
  for (auto _ : state) {
    des_ctx ctx;
    des_set_key(&ctx, key);
    des_decrypt(&ctx, enciphered.size(), deciphered.data(), enciphered.data());
    const std::uint8_t* voice = deciphered.data() + 3;
    for (int block = 0; block < 2; ++block) {
      gsm_decode(g, const_cast<gsm_byte*>(voice + block * 65), samples + block * 320);
      gsm_decode(g, const_cast<gsm_byte*>(voice + block * 65 + 33), samples + block * 320 + 160);
    }
    benchmark::DoNotOptimize(samples);
  }
  gsm_destroy(g);
}
BENCHMARK(BM_RawDecipherAndDecode);

// One iteration: one captured buffer is transmitted to every peer. Arguments: the number of
// peers; the socket: 0 counts the sends (the voice code alone), 1 is the simulated peer
// socket with the network delivering to the sink host (its copies of each datagram count as
// runtime); and 1 for an enciphered channel, 0 for a plain one.
void BM_TransmitPerBuffer(benchmark::State& state) {
  const int peers = static_cast<int>(state.range(0));
  const bool simulated_socket = state.range(1) != 0;
  VoiceBench bench(peers);
  ClientCore& core = bench.Core();
  core.Channels().EncryptedMode = state.range(2) != 0;
  core.Sys().VoxMode = 0;
  SplitMeter meter;
  std::unique_ptr<UdpSocket>& peer_socket = core.Audio().RTP_AUDIO;
  std::unique_ptr<UdpSocket> counting = std::make_unique<CountingSocket>();
  auto* counter = static_cast<CountingSocket*>(counting.get());
  if (simulated_socket) {
    peer_socket = std::make_unique<CarriedSends>(std::move(peer_socket), meter);
  } else {
    peer_socket.swap(counting);
  }

  const std::vector<std::uint8_t> pcm = SpeechLikeBuffer();
  VoiceTransmitter& tx = core.Transmitter();
  const auto transmit = [&] { tx.Transmit(pcm.data(), pcm.size()); };
  for (int i = 0; i < 4; ++i) {
    transmit();
    bench.World().RunFor(29ms);
  }
  const std::uint64_t sent_before = counter->sent;

  meter = SplitMeter();  // the warm-up is not counted
  for (auto _ : state) {
    bench.KeepPeersAlive();
    meter.Voice(transmit);
    meter.Runtime([&] { bench.World().RunFor(29ms); });
  }
  meter.Report(state);
  if (simulated_socket) {
    peer_socket = static_cast<CarriedSends&>(*peer_socket).Release();
  } else {
    state.counters["datagrams/iter"] = benchmark::Counter(
        static_cast<double>(counter->sent - sent_before), benchmark::Counter::kAvgIterations);
    peer_socket.swap(counting);
  }
}
BENCHMARK(BM_TransmitPerBuffer)->ArgsProduct({{1, 10, 100}, {0, 1}, {0, 1}});

// The bare work of one transmitted buffer: four GSM frames encoded, the marker and the 130
// bytes enciphered as one buffer with DES, and the datagram's payload filled.
void BM_RawEncodeAndEncipher(benchmark::State& state) {
  TLbDES cipher;
  cipher.SetKeyFromPhrase("bench");
  gsm g = gsm_create();
  int one = 1;
  gsm_option(g, GSM_OPT_WAV49, &one);
  const std::vector<std::uint8_t> pcm = SpeechLikeBuffer();
  std::vector<gsm_signal> samples(640);
  for (std::size_t i = 0; i < 640; ++i) {
    samples[i] = static_cast<gsm_signal>(pcm[2 * i] | (pcm[2 * i + 1] << 8));
  }
  std::uint8_t key[DES_KEY_SIZE];
  des_fix_parity(DES_KEY_SIZE, key, cipher.GetKey().data());
  std::uint8_t plain[136] = {'K', 'Z', 'W'};
  std::uint8_t datagram[208] = {};
  for (auto _ : state) {
    gsm_byte* out = plain + 3;
    for (int block = 0; block < 2; ++block) {
      gsm_encode(g, samples.data() + block * 320, out + block * 65);
      gsm_encode(g, samples.data() + block * 320 + 160, out + block * 65 + 32);
    }
    plain[135] = 5;  // the count byte of the final block
    des_ctx ctx;
    des_set_key(&ctx, key);
    des_encrypt(&ctx, sizeof plain, datagram + 60, plain);
    benchmark::DoNotOptimize(datagram);
  }
  gsm_destroy(g);
}
BENCHMARK(BM_RawEncodeAndEncipher);

}  // namespace
}  // namespace corvane
