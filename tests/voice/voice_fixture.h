#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "features/lb_des.h"
#include "protocol/client_datagrams.h"
#include "protocol/voice_payload.h"
#include "world/world_fixture.h"

namespace corvane {

// A 1280-byte PCM buffer of one level: every sample +level (a constant).
inline std::vector<std::uint8_t> LevelBuffer(std::int16_t level) {
  std::vector<std::uint8_t> pcm(1280);
  for (std::size_t i = 0; i < pcm.size(); i += 2) {
    pcm[i] = static_cast<std::uint8_t>(level);
    pcm[i + 1] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(level) >> 8);
  }
  return pcm;
}

// Clients with wave devices and a radio port, and peers scripted by hand: a server of the
// test's own on the control port announces them, and each sends voice from its own socket.
class VoiceWorldTest : public WorldTest {
 protected:
  struct Talker {
    std::string id;
    SimHost* host = nullptr;
    std::unique_ptr<UdpSocket> socket;
    std::uint16_t port = 0;
  };

  VoiceWorldTest() { with_voice_ = true; }
  ~VoiceWorldTest() override {
    talkers_.clear();
    scripted_.reset();
  }

  // Takes the server's control port: for tests whose peers are all scripted.
  void ScriptServer() {
    scripted_ = server_host_.CreateUdpSocket();
    ASSERT_TRUE(scripted_->Bind("", kServerControlPort));
  }
  Talker& AddTalker(std::string name, std::string_view address, std::string id,
                    std::uint16_t port = 5000) {
    auto t = std::make_unique<Talker>();
    t->id = std::move(id);
    t->host = &world_.AddHost(std::move(name), address);
    t->socket = t->host->CreateUdpSocket();
    t->port = port;
    EXPECT_TRUE(t->socket->Bind("", port));
    talkers_.push_back(std::move(t));
    return *talkers_.back();
  }
  void Announce(WorldClient& to, const Talker& t, std::int32_t channel = 1) {
    const TClientDescription peer{.Channel = channel,
                                  .ClientID = t.id,
                                  .UserName = t.host->Name(),
                                  .LanAddress = FormatIpv4(t.host->Address()),
                                  .PublicAddress = FormatIpv4(t.host->Address()),
                                  .PeerPort = t.port,
                                  .PortSpread = 0};
    scripted_->SendTo(MakeAnnounce(peer), {to.host.Address(), kClientControlPort});
  }
  // The dgVoice of 130 GSM bytes that `t` sends, enciphered with `cipher` when given.
  static TPeerDatagram VoiceOf(const Talker& t, std::int32_t channel = 1,
                               const TLbDES* cipher = nullptr, std::uint8_t fill = 0x11) {
    std::vector<std::uint8_t> gsm(130);
    for (std::size_t i = 0; i < gsm.size(); ++i) gsm[i] = static_cast<std::uint8_t>(fill + 37 * i);
    TLbDES plain;
    const auto d = MakeVoice({.Channel = channel, .ClientID = t.id, .Encrypted = cipher != nullptr},
                             gsm, cipher ? *cipher : plain);
    return DecodePeerDatagram(*d);
  }
  // Sends `d` as it stands, fields out of range included, from `t` to the client.
  static void SendVoice(Talker& t, WorldClient& to, const TPeerDatagram& d) {
    t.socket->SendTo(EncodePeerDatagram(d), {to.host.Address(), PeerPortOf(to)});
  }
  // One dgVoice of 130 GSM bytes from `t` to the client.
  static void Speak(Talker& t, WorldClient& to, std::int32_t channel = 1,
                    const TLbDES* cipher = nullptr, std::uint8_t fill = 0x11) {
    SendVoice(t, to, VoiceOf(t, channel, cipher, fill));
  }
  // `count` datagrams `gap` apart, the world running in between.
  void SpeakBurst(Talker& t, WorldClient& to, int count, Millis gap = 29ms) {
    for (int i = 0; i < count; ++i) {
      Speak(t, to);
      world_.RunFor(gap);
    }
  }
  // The complete 1280-byte blocks a client's output stream played.
  static std::vector<PlayedBlock> Heard(WorldClient& c, int stream) {
    std::vector<PlayedBlock> blocks;
    for (PlayedBlock& b : c.wave->Recorder().StreamBlocks(stream)) {
      if (b.data.size() == 1280) blocks.push_back(std::move(b));
    }
    return blocks;
  }
  // The heard blocks that are not silence.
  static std::size_t Voiced(const std::vector<PlayedBlock>& blocks) {
    return std::count_if(blocks.begin(), blocks.end(), [](const PlayedBlock& b) {
      return b.data != std::vector<std::uint8_t>(1280);
    });
  }
  // The dgVoice datagrams a client sent.
  std::vector<SimDatagram> VoiceSent(WorldClient& c) {
    return Sent(c.host, PeerPortOf(c), TDatagramType::dgVoice);
  }

  std::unique_ptr<UdpSocket> scripted_;
  std::vector<std::unique_ptr<Talker>> talkers_;
};

}  // namespace corvane
