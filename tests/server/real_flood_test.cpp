// The built corvane-server under a flood of forged announcements from hundreds of loopback
// addresses, each with a ClientID never heard before: the registry stays within its bound,
// the real clients keep their places, and a real client that arrives during the flood is
// registered, probed and introduced to its peer.
#include <gmock/gmock.h>

#include <signal.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "protocol/client_datagrams.h"
#include "protocol/receive.h"
#include "server/server_process.h"

namespace corvane {
namespace {

using std::chrono_literals::operator""ms;
using std::chrono_literals::operator""s;
using Clock = std::chrono::steady_clock;

constexpr long kMaxClients = 600;
constexpr const char* kServer = "127.0.7.254";
constexpr const char* kOld = "127.0.7.252";
constexpr const char* kNewcomer = "127.0.7.253";

// Two sockets on each of 127.0.6.1-254 and 127.0.7.1-200.
std::vector<std::unique_ptr<LoopbackSocket>> ForgedSources() {
  std::vector<std::unique_ptr<LoopbackSocket>> sources;
  for (int net : {6, 7}) {
    for (int host = 1; host <= (net == 6 ? 254 : 200); ++host) {
      const std::string address = "127.0." + std::to_string(net) + "." + std::to_string(host);
      for (int port = 0; port < 2; ++port) {
        sources.push_back(std::make_unique<LoopbackSocket>(address.c_str()));
      }
    }
  }
  return sources;
}

TDatagram Announce(const std::string& id, std::int32_t channel) {
  return MakeAnnounce({.Channel = channel, .ClientID = id, .UserName = id, .PeerPort = 40000});
}

// A real client: its socket, its announcement, whether it has heard the other one.
struct Member {
  LoopbackSocket& socket;
  TDatagram announce;
  std::string other;
  bool heard = false;
};

// Each member announces itself once a second, as a real client keeps announcing itself,
// until each has received an announcement of the other or `patience` has passed.
void Introduce(Member& a, Member& b, std::uint16_t control, std::chrono::seconds patience) {
  const auto until = Clock::now() + patience;
  auto next = Clock::now() + 1s;
  while (Clock::now() < until && !(a.heard && b.heard)) {
    for (Member* m : {&a, &b}) {
      while (const auto bytes = m->socket.Receive(0ms)) {
        const auto datagram = ReadControlSocket(*bytes);
        if (datagram && datagram->Type == TDatagramType::dgAnnounce &&
            datagram->ClientID.view() == m->other)
          m->heard = true;
      }
    }
    if (Clock::now() >= next) {
      for (Member* m : {&a, &b}) m->socket.SendTo(control, m->announce, kServer);
      next += 1s;
    }
    std::this_thread::sleep_for(20ms);
  }
}

TEST(RealServerFlood, TablesStayBoundedAndARealNewcomerJoinsDuringAForgedFlood) {
  const std::string path = testing::TempDir() + "corvane-server-flood.ini";
  // The shipped limits, a small registry, and every join and leave written to the log.
  std::ofstream(path) << "[server]\ncontrol_port = 0\nprobe_port = 0\n"
                         "[limits]\nmax_clients = "
                      << kMaxClients << "\nlog_lines_per_block = 1000000\n";
  ServerProcess server({"--config", path, "--bind", kServer});
  const auto listening = server.ReadLine(5s);
  ASSERT_TRUE(listening) << server.Errors();
  std::smatch ports;
  ASSERT_TRUE(std::regex_search(*listening, ports,
                                std::regex("control [\\d.]+:(\\d+), probe [\\d.]+:(\\d+)")));
  const auto control = static_cast<std::uint16_t>(std::stoi(ports[1]));
  const auto probe = static_cast<std::uint16_t>(std::stoi(ports[2]));

  // The log is read as it comes, so that the server never waits on a full pipe.
  std::atomic<bool> stopping{false};
  std::thread drain([&] {
    while (server.ReadLine(200ms) || !stopping) {
    }
  });

  // A real client, long on channel 7 (announced twice: heard again, not a one-off).
  LoopbackSocket old(kOld);
  const TDatagram old_announce = Announce("old", 7);
  old.SendTo(control, MakeRegisterRequest(kOld), kServer);
  ASSERT_TRUE(old.Receive(5s)) << "the old client's registration was not answered";
  old.SendTo(control, old_announce, kServer);
  std::this_thread::sleep_for(200ms);
  old.SendTo(control, old_announce, kServer);

  // The flood: every datagram a new ClientID on channels 8 to 12 (a channel takes at most
  // 500), from 908 sources (each source's newest ClientID replaces its last, so they could
  // hold 908 records); about 150 a second, so that the registry is turned over in about
  // four seconds, more slowly than the real clients announce themselves again (once a
  // second here).
  std::vector<std::unique_ptr<LoopbackSocket>> sources = ForgedSources();
  std::atomic<bool> stop{false};
  std::atomic<long> forged{0};
  std::thread flood([&] {
    long n = 0;
    while (!stop) {
      for (int burst = 0; burst < 3; ++burst, ++n) {
        LoopbackSocket& source = *sources[static_cast<std::size_t>(n) % sources.size()];
        source.SendTo(control, Announce("f" + std::to_string(n), 8 + n % 5), kServer);
      }
      forged = n;
      std::this_thread::sleep_for(20ms);
    }
  });
  // Waits until `count` forged announcements have gone out, the real clients announcing
  // themselves once a second meanwhile.
  std::vector<std::pair<LoopbackSocket*, TDatagram>> real_clients = {{&old, old_announce}};
  const auto flooded = [&](long count) {
    const auto deadline = Clock::now() + 60s;
    auto next = Clock::now() + 1s;
    while (forged < count && Clock::now() < deadline) {
      std::this_thread::sleep_for(50ms);
      if (Clock::now() < next) continue;
      for (auto& [socket, announce] : real_clients) socket->SendTo(control, announce, kServer);
      next += 1s;
    }
  };
  // The newcomer arrives once the registry is full and churning; the flood goes on until
  // it has filled the registry two and a half times over.
  flooded(kMaxClients * 5 / 4);

  LoopbackSocket newcomer(kNewcomer);
  newcomer.SendTo(control, MakeRegisterRequest(kNewcomer), kServer);
  const auto registered = newcomer.Receive(5s);
  newcomer.SendTo(probe, MakeProbeRequest(), kServer);
  const auto probed = newcomer.Receive(5s);
  const TDatagram newcomer_announce = Announce("newcomer", 7);
  newcomer.SendTo(control, newcomer_announce, kServer);
  Member joining{newcomer, newcomer_announce, "old"};
  Member staying{old, old_announce, "newcomer"};
  Introduce(joining, staying, control, 15s);
  real_clients.emplace_back(&newcomer, newcomer_announce);
  flooded(kMaxClients * 5 / 2);
  stop = true;
  flood.join();

  server.Signal(SIGTERM);
  stopping = true;
  drain.join();
  EXPECT_EQ(server.Wait(5s), 0) << server.Errors();

  ASSERT_TRUE(registered) << "the newcomer's registration was not answered";
  EXPECT_TRUE(ReadControlSocket(*registered));
  ASSERT_TRUE(probed) << "the newcomer's probe was not answered";
  EXPECT_TRUE(joining.heard) << "the newcomer never heard of the old client";
  EXPECT_TRUE(staying.heard) << "the old client never heard of the newcomer";

  // The registry, replayed from the log: joins and leaves in order.
  std::istringstream log(server.Output());
  long clients = 0;
  long most = 0;
  long evicted = 0;
  for (std::string line; std::getline(log, line);) {
    if (line.find(" join ") != std::string::npos) most = std::max(most, ++clients);
    if (line.find(" leave ") != std::string::npos) {
      --clients;
      if (line.find("evicted") != std::string::npos) ++evicted;
    }
  }
  std::cout << forged << " forged announcements; " << evicted << " evicted; at most " << most
            << " clients at once\n";
  EXPECT_GT(evicted, 0) << "the flood never filled the registry";
  EXPECT_GE(forged, kMaxClients * 5 / 2);
  EXPECT_LE(most, kMaxClients);
  // The log runs to megabytes: the lines about the real clients only.
  std::vector<std::string> real;
  std::istringstream again(server.Output());
  for (std::string line; std::getline(again, line);) {
    if (line.find(" old ") != std::string::npos || line.find(" newcomer ") != std::string::npos)
      real.push_back(line.substr(line.find(' ') + 1, line.find(" 127.") - line.find(' ') - 1));
  }
  EXPECT_THAT(real, testing::ElementsAre("join old \"old\"", "join newcomer \"newcomer\""));
}

}  // namespace
}  // namespace corvane
