// The rendezvous server's announcement handling with 1,000 simulated clients.
//
// BM_ServerAnnounce hands announcements straight to the server core: the cost of taking one
// (decoding, bookkeeping, passing it on to the channel, answering a newcomer), without any
// network. BM_ServerAnnounceSimWorld
// runs the same clients as simulated hosts in a SimWorld, so it adds the simulated network
// as world tests see it. Compare with udp_echo_bench.cpp: one loopback round trip of a
// 208-byte datagram through the kernel.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "platform/runtime/sim_world.h"
#include "protocol/client_datagrams.h"
#include "server/log_sink.h"
#include "server/rendezvous_server.h"

namespace corvane {
namespace {

constexpr int kClients = 1000;

class NullLog : public LogSink {
 public:
  void Line(std::string_view) override {}
};

ServerConfig UnlimitedConfig() {
  ServerConfig config;
  config.answers_per_second = 0;  // the benchmark floods from every address
  // Virtual time stands still, so no send budget would ever refill: every member is sent
  // every announcement, which is the cost measured.
  config.sends_per_second = 0;
  config.new_sends_per_second = 0;
  config.members_per_channel = kClients;
  return config;
}

std::string ClientId(int i) {
  std::string id = std::to_string(100000000000LL + i);
  return id;
}

TDatagram Announcement(int client, std::int32_t channel) {
  return MakeAnnounce({.Channel = channel,
                       .ClientID = ClientId(client),
                       .UserName = "user",
                       .LanAddress = "192.168.1.10",
                       .PeerPort = 40000});
}

// Every client on its own address, registered, announced on channel i % channels + 1, then
// announcing again in turn: keep-alives (moving = 0), or each time onto the next channel
// (moving = 1), which also answers the newcomer with the list of that channel. The server
// runs on a lone simulated host; datagrams are handed to its control port directly and its
// sends find no host to go to, so nearly all the time is the server's own. The host's loop
// runs after each one, since announcements beyond a turn's budget wait for the next turn.
void BM_ServerAnnounce(benchmark::State& state) {
  const auto channels = static_cast<std::int32_t>(state.range(0));
  const bool moving = state.range(1) != 0;
  SimWorld world(1);
  SimHost& host = world.AddHost("server", "198.51.100.1");
  const Endpoint control{host.Address(), kServerControlPort};
  NullLog log;
  auto server = std::make_unique<RendezvousServer>(host, UnlimitedConfig(), log);
  server->Start();

  std::vector<Endpoint> endpoints;
  std::vector<std::int32_t> channel_of;
  const TDatagram register_request = MakeRegisterRequest("192.168.1.10");
  for (int i = 0; i < kClients; ++i) {
    endpoints.push_back({Ipv4{0x0A000000u + static_cast<std::uint32_t>(i) + 1}, 1200});
    channel_of.push_back(i % channels + 1);
    host.Deliver(control, endpoints[i], register_request);
    host.Deliver(control, endpoints[i], Announcement(i, channel_of[i]));
    world.RunFor(Millis(0));
  }
  // Announcements made ahead, so the loop measures the server alone.
  std::vector<std::vector<TDatagram>> ahead(kClients);
  for (int i = 0; i < kClients; ++i) {
    for (std::int32_t c = 1; c <= channels; ++c) ahead[i].push_back(Announcement(i, c));
  }
  int next = 0;
  auto announce_next = [&] {
    if (moving) channel_of[next] = channel_of[next] % channels + 1;
    host.Deliver(control, endpoints[next], ahead[next][channel_of[next] - 1]);
    world.RunFor(Millis(0));
    next = (next + 1) % kClients;
  };

  // Datagrams sent per announcement, counted on one round outside the measurement.
  std::uint64_t sent = 0;
  world.Network().SetSendHook([&](const SimDatagram&) { ++sent; });
  for (int i = 0; i < kClients; ++i) announce_next();
  world.Network().SetSendHook(nullptr);

  bench::AllocationMeter meter;
  for (auto _ : state) announce_next();
  meter.Report(state);
  state.SetItemsProcessed(state.iterations());
  state.counters["sent/announce"] = static_cast<double>(sent) / kClients;
  state.counters["clients"] = static_cast<double>(server->ClientCount());
  server.reset();
}
BENCHMARK(BM_ServerAnnounce)
    ->ArgNames({"channels", "moving"})
    ->Args({100, 0})
    ->Args({100, 1})
    ->Args({10, 0})
    ->Args({1, 0});

// The same in a simulated world: the clients' sockets spread over 100 hosts (10 each, so
// that the world's per-event cost stays that of a realistic number of hosts), every client
// announcing once per iteration, the world run until all is delivered.
void BM_ServerAnnounceSimWorld(benchmark::State& state) {
  constexpr int kHosts = 100;
  const auto channels = static_cast<std::int32_t>(state.range(0));
  SimWorld world(1);
  SimHost& server_host = world.AddHost("server", "198.51.100.1");
  NullLog log;
  auto server = std::make_unique<RendezvousServer>(server_host, UnlimitedConfig(), log);
  server->Start();
  std::vector<SimHost*> hosts;
  for (int h = 0; h < kHosts; ++h) {
    hosts.push_back(&world.AddHost("h" + std::to_string(h), "10.1." + std::to_string(h / 250) +
                                                                "." + std::to_string(h % 250 + 1)));
  }
  std::vector<std::unique_ptr<UdpSocket>> sockets;
  std::vector<TDatagram> announcements;
  for (int i = 0; i < kClients; ++i) {
    sockets.push_back(hosts[i % kHosts]->CreateUdpSocket());
    sockets.back()->Bind("", static_cast<std::uint16_t>(1200 + i / kHosts));
    announcements.push_back(Announcement(i, i % channels + 1));
  }
  const Endpoint to{Ipv4{0xC6336401}, kServerControlPort};  // 198.51.100.1
  for (int i = 0; i < kClients; ++i) sockets[i]->SendTo(MakeRegisterRequest("10.1.0.1"), to);
  world.RunFor(Millis(1));

  for (auto _ : state) {
    for (int i = 0; i < kClients; ++i) sockets[i]->SendTo(announcements[i], to);
    world.RunFor(Millis(1));
  }
  state.SetItemsProcessed(state.iterations() * kClients);
  state.counters["clients"] = static_cast<double>(server->ClientCount());
  sockets.clear();
  server.reset();
}
BENCHMARK(BM_ServerAnnounceSimWorld)
    ->ArgNames({"channels"})
    ->Arg(100)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace corvane
