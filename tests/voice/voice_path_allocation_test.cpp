// Voice runs 34 datagrams a second per peer: once running, neither the whole peer-socket
// handler for received voice nor encoding and the fan-out of transmitted voice may touch the
// heap, plain or enciphered, whatever the number of peers.
#include "heap_counter.h"
#include "platform/runtime/sim_udp_socket.h"
#include "voice/voice_constants.h"
#include "voice/voice_fixture.h"

namespace corvane {
namespace {

// A peer socket that sends nowhere and keeps the last datagram: the fan-out alone.
class CountingSocket : public UdpSocket {
 public:
  bool Bind(std::string_view, std::uint16_t) override { return true; }
  std::uint16_t LocalPort() const override { return 1; }
  bool SendTo(std::span<const std::uint8_t> data, std::string_view, std::uint16_t) override {
    return Keep(data);
  }
  bool SendTo(std::span<const std::uint8_t> data, const Endpoint&) override { return Keep(data); }
  bool SendFrom(std::span<const std::uint8_t> data, const Endpoint&, Ipv4) override {
    return Keep(data);
  }
  void SetReceiveHandler(ReceiveHandler) override {}
  void SetLocalReceiveHandler(LocalReceiveHandler) override {}
  void Close() override {}

  int sent = 0;
  TDatagram last{};

 private:
  bool Keep(std::span<const std::uint8_t> data) {
    ++sent;
    if (data.size() == last.size()) std::copy(data.begin(), data.end(), last.begin());
    return true;
  }
};

// One client on channel 1 with as many announced peers as the parameter says.
class VoicePathAllocationTest : public VoiceWorldTest, public testing::WithParamInterface<int> {
 protected:
  VoicePathAllocationTest() {
    ScriptServer();
    world_.RunFor(3s);
    for (int i = 0; i < GetParam(); ++i) {
      const std::string address =
          "10.1." + std::to_string(i / 200) + "." + std::to_string(i % 200 + 1);
      Announce(
          a_, AddTalker("talker" + std::to_string(i), address, std::to_string(100000000000LL + i)));
    }
    world_.RunFor(500ms);
    a_.core->Audio().LbDES.SetKeyFromPhrase("harbour");
  }

  WorldClient& a_ = AddClient("alice", "203.0.113.5");
};

TEST_P(VoicePathAllocationTest, ReceivedVoiceAllocatesNothing) {
  CORVANE_REQUIRE_HEAP_COUNT();
  ASSERT_EQ(a_.core->Peers().Count(), static_cast<std::size_t>(GetParam()));
  auto* socket = dynamic_cast<SimUdpSocket*>(a_.core->Audio().RTP_AUDIO.get());
  ASSERT_NE(socket, nullptr);
  int decoded = 0;
  a_.core->SetDecodedVoiceHandler(
      [&](std::string_view, std::span<const std::uint8_t>) { ++decoded; });

  for (const bool enciphered : {false, true}) {
    SCOPED_TRACE(enciphered ? "enciphered" : "plain");
    std::vector<TDatagram> datagrams;
    for (const auto& t : talkers_) {
      datagrams.push_back(
          EncodePeerDatagram(VoiceOf(*t, 1, enciphered ? &a_.core->Audio().LbDES : nullptr)));
    }
    // One datagram from every peer, handed to the handler as the socket does, then one
    // buffer's time for the players; only the handler's allocations are counted.
    const auto round = [&] {
      std::size_t allocated = 0;
      for (std::size_t i = 0; i < datagrams.size(); ++i) {
        const std::size_t before = test_support::HeapAllocations();
        socket->Receive(datagrams[i], {talkers_[i]->host->Address(), talkers_[i]->port}, Ipv4{});
        allocated += test_support::HeapAllocations() - before;
      }
      world_.RunFor(29ms);
      return allocated;
    };
    for (int i = 0; i < kPlayerPreroll + 4; ++i) round();  // players open and fill up
    decoded = 0;
    std::size_t allocated = 0;
    for (int i = 0; i < 10; ++i) allocated += round();
    EXPECT_EQ(allocated, 0u);
    EXPECT_EQ(decoded, 10 * GetParam());
  }
  a_.core->SetDecodedVoiceHandler(nullptr);
}

TEST_P(VoicePathAllocationTest, TransmittedVoiceAllocatesNothing) {
  CORVANE_REQUIRE_HEAP_COUNT();
  std::unique_ptr<UdpSocket> counting = std::make_unique<CountingSocket>();
  auto& sends = static_cast<CountingSocket&>(*counting);
  TAudio& audio = a_.core->Audio();
  audio.CloseMicrophone();  // only the buffers handed over here are sent
  audio.RTP_AUDIO.swap(counting);
  const std::vector<std::uint8_t> pcm = LevelBuffer(3000);

  for (const bool enciphered : {false, true}) {
    SCOPED_TRACE(enciphered ? "enciphered" : "plain");
    a_.core->Channels().EncryptedMode = enciphered;
    for (int i = 0; i < 4; ++i) {
      a_.core->Transmitter().Transmit(pcm.data(), pcm.size());
      world_.RunFor(29ms);
    }
    sends.sent = 0;
    std::size_t allocated = 0;
    for (int i = 0; i < 10; ++i) {
      const std::size_t before = test_support::HeapAllocations();
      a_.core->Transmitter().Transmit(pcm.data(), pcm.size());
      allocated += test_support::HeapAllocations() - before;
      world_.RunFor(29ms);
    }
    EXPECT_EQ(allocated, 0u);
    EXPECT_EQ(sends.sent, 10 * GetParam());
    const TPeerDatagram last = DecodePeerDatagram(sends.last);
    EXPECT_EQ(last.Type, TDatagramType::dgVoice);
    EXPECT_EQ(last.Encrypted, enciphered);
    EXPECT_EQ(ReadVoicePayload(last, audio.LbDES).Verdict(), TVoiceVerdict::kAccepted);
  }
  audio.RTP_AUDIO.swap(counting);
}

INSTANTIATE_TEST_SUITE_P(Peers, VoicePathAllocationTest, testing::Values(1, 10, 100));

}  // namespace
}  // namespace corvane
