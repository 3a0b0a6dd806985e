#pragma once

// A client of its own in a simulated world with hand-made peers, for the benchmarks of the
// voice paths and of the windows over them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/client_core.h"
#include "platform/runtime/sim_host.h"
#include "platform/runtime/sim_world.h"
#include "platform/store/memory_settings_store.h"
#include "platform/wave/sim_wave_devices.h"
#include "speech_like_buffer.h"
#include "voice/peer_voice.h"

namespace corvane::bench {

using std::chrono_literals::operator""ms;

inline constexpr std::string_view kOwnAddress = "10.0.0.1";
inline constexpr std::string_view kPeerAddress = "10.0.0.2";
inline constexpr std::uint16_t kFirstPeerPort = 6000;

class QuietSounds : public SoundPlayer {
 public:
  using SoundPlayer::PlaySound;
  void PlaySound(int) override {}
};

class QuietNotices : public Notices {
 public:
  void ShowMessage(std::string_view) override {}
  void ShowWrongVersion() override {}
};

// One started client on channel 1 of a simulated world, its microphone closed, with `peers`
// hand-made peers on channel 1 whose sockets are bound on one sink host. Each peer has its
// own decoder and player on the client's simulated sound card.
class VoiceBench {
 public:
  explicit VoiceBench(int peers, bool low_latency = false)
      : low_latency_(low_latency),
        host_(world_.AddHost("client", kOwnAddress)),
        sink_(world_.AddHost("sink", kPeerAddress)),
        devices_(host_) {
    devices_.Recorder().SetEnabled(false);  // a test aid, not part of playback
    store_.PutText("Corvane", "UserName", "bench");
    store_.PutText("Corvane", "ServerHost", "10.0.0.9");  // nobody there
    core_ = std::make_unique<ClientCore>(
        host_, store_,
        ClientCoreServices{.sounds = sounds_, .notices = notices_, .wave = &devices_}, Options());
    core_->Start();
    world_.RunFor(1500ms);  // shown: channel 1, encoder and microphone open
    core_->Audio().CloseMicrophone();
    for (int i = 0; i < peers; ++i) AddPeer(i);
  }
  SimWorld& World() { return world_; }
  ClientCore& Core() { return *core_; }
  TClient& Peer(std::size_t index) { return core_->Peers().At(index); }
  Endpoint PeerEndpoint(std::size_t index) {
    return {sink_.Address(), static_cast<std::uint16_t>(kFirstPeerPort + index)};
  }
  // Voice datagrams say nothing about liveness: the idle step would drop the peers after
  // 30 s of virtual time without this.
  void KeepPeersAlive() {
    for (std::size_t i = 0; i < core_->Peers().Count(); ++i) Peer(i).LastSeen = host_.now();
  }

 private:
  static ClientCoreOptions Options() {
    ClientCoreOptions options;
    options.env = [](const std::string&) -> std::optional<std::string> { return "/appdata"; };
    options.clock_text = [] { return std::string("00:00:00"); };
    return options;
  }

  void AddPeer(int index) {
    const std::string id = std::to_string(100000000000LL + index);
    auto peer = std::make_unique<TClient>();
    peer->ClientID = id;
    peer->UserName = "peer" + std::to_string(index);
    peer->LanAddress = std::string(kPeerAddress);
    peer->PublicAddress = std::string(kPeerAddress);
    peer->Port = kFirstPeerPort + index;
    peer->Channel = 1;
    peer->LastSeen = host_.now();
    peer->Voice = std::make_unique<PeerVoice>(host_, devices_, *peer, no_decoded_handler_,
                                              [this] { return low_latency_; });
    sockets_.push_back(sink_.CreateUdpSocket());
    sockets_.back()->Bind("", static_cast<std::uint16_t>(peer->Port));
    PeerTable& table = core_->Peers();
    table.Insert(table.Count(), std::move(peer), id);
  }

  bool low_latency_;
  SimWorld world_{7};
  SimHost& host_;
  SimHost& sink_;
  SimWaveDevices devices_;
  MemorySettingsStore store_;
  QuietSounds sounds_;
  QuietNotices notices_;
  DecodedVoiceHandler no_decoded_handler_;
  std::vector<std::unique_ptr<UdpSocket>> sockets_;
  std::unique_ptr<ClientCore> core_;
};

}  // namespace corvane::bench
