// What one client sends back for each datagram it takes on its peer socket: bytes sent to
// the datagram's source per byte received, from a source the client has never heard of and
// from a peer in its table (the datagram naming that peer and coming from its address).
// A client must never be a reflector that multiplies a forged source's traffic, so the
// first figure must stay at or below 1.0; a peer's figure includes the limit of one profile
// answer every 5 seconds, with one request a second.
//
// Counter: "sent/received" over every iteration, one datagram per iteration, one virtual
// second apart.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/client_core.h"
#include "features/peer_features.h"
#include "features/text_chat.h"
#include "platform/runtime/sim_world.h"
#include "platform/store/memory_settings_store.h"
#include "protocol/client_datagrams.h"
#include "protocol/profile_datagram.h"
#include "protocol/voice_payload.h"
#include "voice_bench_fixture.h"

namespace corvane {
namespace {

using std::chrono_literals::operator""ms;

constexpr std::string_view kPeerId = "100000000001";

using bench::QuietNotices;
using bench::QuietSounds;

// One started client with chat and profiles, a peer in its table at 10.0.0.2, and a stranger
// at 10.0.0.3.
class AnswerBench {
 public:
  AnswerBench() {
    world_.Network().KeepLog(true);
    store_.PutText("Corvane", "UserName", "bench");
    store_.PutText("Corvane", "Caption", std::string(100, 'c'));
    store_.PutText("Corvane", "ServerHost", "10.0.0.9");  // nobody there
    ClientCoreOptions options;
    options.env = [](const std::string&) -> std::optional<std::string> { return "/appdata"; };
    options.clock_text = [] { return std::string("00:00:00"); };
    core_ = std::make_unique<ClientCore>(
        host_, store_, ClientCoreServices{.sounds = sounds_, .notices = notices_}, options);
    // The largest answer there is: a photo filling its whole room.
    features_ = std::make_unique<PeerFeatures>(
        *core_, [] { return std::vector<std::uint8_t>(kMaxPhotoSize, 0x5A); });
    core_->Start();
    world_.RunFor(1500ms);

    auto peer = std::make_unique<TClient>();
    peer->ClientID = std::string(kPeerId);
    peer->UserName = "peer";
    peer->PublicAddress = "10.0.0.2";
    peer->LanAddress = "10.0.0.2";
    peer->Port = 6000;
    peer->Channel = 1;
    peer->ChatWindow = features_->Chat().MakeChat(*peer);
    core_->Peers().Insert(0, std::move(peer), "peer");
    peer_socket_->Bind("", 6000);
    stranger_socket_->Bind("", 6000);
  }
  ~AnswerBench() {
    features_.reset();
    core_.reset();
  }

  // Sends the datagram from the peer or the stranger, lets a virtual second pass, and
  // returns the bytes the client sent to that address meanwhile.
  std::size_t Exchange(std::span<const std::uint8_t> datagram, bool from_peer) {
    UdpSocket& socket = from_peer ? *peer_socket_ : *stranger_socket_;
    const Ipv4 source = (from_peer ? peer_host_ : stranger_host_).Address();
    world_.Network().ClearLog();
    core_->Peers().At(0).LastSeen = host_.now();
    socket.SendTo(datagram, {host_.Address(), core_->Audio().RTP_AUDIO->LocalPort()});
    world_.RunFor(1000ms);
    std::size_t sent = 0;
    for (const SimDatagram& d : world_.Network().Log()) {
      if (d.from_host == host_.Name() && d.to.address == source) sent += d.bytes.size();
    }
    return sent;
  }

  ClientCore& Core() { return *core_; }

 private:
  SimWorld world_{11};
  SimHost& host_ = world_.AddHost("client", "10.0.0.1");
  SimHost& peer_host_ = world_.AddHost("peer", "10.0.0.2");
  SimHost& stranger_host_ = world_.AddHost("stranger", "10.0.0.3");
  std::unique_ptr<UdpSocket> peer_socket_ = peer_host_.CreateUdpSocket();
  std::unique_ptr<UdpSocket> stranger_socket_ = stranger_host_.CreateUdpSocket();
  MemorySettingsStore store_;
  QuietSounds sounds_;
  QuietNotices notices_;
  std::unique_ptr<ClientCore> core_;
  std::unique_ptr<PeerFeatures> features_;
};

enum Kind { kAlive, kVoice, kText, kProbe, kProfileRequest, kProfile };

std::vector<std::uint8_t> Datagram(Kind kind, ClientCore& core) {
  const TLbDES& cipher = core.Audio().LbDES;
  switch (kind) {
    case kAlive: {
      const TDatagram d = MakeAlive(kPeerId, false, cipher);
      return {d.begin(), d.end()};
    }
    case kVoice: {
      const std::vector<std::uint8_t> gsm(65, 0);
      const TDatagram d =
          *MakeVoice({.Channel = 1, .ClientID = ShortString<12>(kPeerId)}, gsm, cipher);
      return {d.begin(), d.end()};
    }
    case kText: {
      const TDatagram d = *MakeText(kPeerId, cipher.EncipherText("hello"));
      return {d.begin(), d.end()};
    }
    case kProbe: {
      const TDatagram d = MakeProbeRequest();
      return {d.begin(), d.end()};
    }
    case kProfileRequest: {
      const TDatagram d = MakeProfileRequest(kPeerId, 1, false, 6000);
      return {d.begin(), d.end()};
    }
    case kProfile:
      return *EncodeProfileDatagram(TProfileDatagram{.UserName = "peer"});
  }
  return {};
}

// Arguments: the datagram kind, and 1 when it comes from the peer (0: from a stranger).
void BM_BytesSentPerByteReceived(benchmark::State& state) {
  AnswerBench bench;
  const auto kind = static_cast<Kind>(state.range(0));
  const bool from_peer = state.range(1) != 0;
  const std::vector<std::uint8_t> datagram = Datagram(kind, bench.Core());
  double sent = 0;
  double received = 0;
  for (auto _ : state) {
    sent += static_cast<double>(bench.Exchange(datagram, from_peer));
    received += static_cast<double>(datagram.size());
  }
  state.counters["sent/received"] = sent / received;
}

void AllKinds(benchmark::internal::Benchmark* b) {
  b->ArgNames({"kind", "from_peer"});
  for (int kind = kAlive; kind <= kProfile; ++kind) {
    for (int from_peer : {0, 1}) b->Args({kind, from_peer});
  }
  b->Iterations(20);
}

BENCHMARK(BM_BytesSentPerByteReceived)->Apply(AllKinds);

}  // namespace
}  // namespace corvane
