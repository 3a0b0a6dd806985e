// The built corvane-server under more announcements than it can pass on: registrations and
// probes are still answered at once.
#include <gmock/gmock.h>

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <memory>
#include <regex>
#include <thread>
#include <vector>

#include "protocol/client_datagrams.h"
#include "server/server_process.h"

namespace corvane {
namespace {

using std::chrono_literals::operator""ms;
using std::chrono_literals::operator""s;
using Clock = std::chrono::steady_clock;

constexpr int kAddresses = 25;  // 127.0.1.1 to 127.0.1.25, 16 members each
constexpr int kPerAddress = 16;

std::string Address(int n) {
  return "127.0.1." + std::to_string(n + 1);
}

TEST(RealServerLoad, RegistrationsAndProbesAreAnsweredAtOnceUnderAnAnnouncementFlood) {
  const std::string path = testing::TempDir() + "corvane-server-load.ini";
  // No rate limits: the flood is to cost the server all the work it can do.
  std::ofstream(path) << "[server]\nbind = 127.0.0.1\ncontrol_port = 0\nprobe_port = 0\n"
                         "[limits]\nanswers_per_second = 0\nsends_per_second = 0\n"
                         "new_sends_per_second = 0\nlog_lines_per_block = 0\n";
  ServerProcess server({"--config", path, "--bind", "127.0.0.1"});
  const auto listening = server.ReadLine(5s);
  ASSERT_TRUE(listening) << server.Errors();
  std::smatch ports;
  ASSERT_TRUE(std::regex_search(*listening, ports,
                                std::regex("control [\\d.]+:(\\d+), probe "
                                           "[\\d.]+:(\\d+)")));
  const auto control = static_cast<std::uint16_t>(std::stoi(ports[1]));
  const auto probe = static_cast<std::uint16_t>(std::stoi(ports[2]));

  // A channel of 400 members: every announcement onto it is passed on 399 times.
  std::vector<std::unique_ptr<LoopbackSocket>> members;
  std::vector<TDatagram> announcements;
  for (int a = 0; a < kAddresses; ++a) {
    for (int i = 0; i < kPerAddress; ++i) {
      members.push_back(std::make_unique<LoopbackSocket>(Address(a).c_str()));
      announcements.push_back(MakeAnnounce(
          {.Channel = 3, .ClientID = "m" + std::to_string(members.size()), .PeerPort = 5000}));
      members.back()->SendTo(control, announcements.back());
    }
    std::this_thread::sleep_for(20ms);
  }

  // About 2 000 announcements a second onto it: 800 000 sends a second wanted, more than
  // the server can make.
  std::atomic<bool> stop{false};
  std::atomic<long> flooded{0};
  std::thread flood([&] {
    std::size_t next = 0;
    while (!stop) {
      for (int burst = 0; burst < 20; ++burst, ++next) {
        members[next % members.size()]->SendTo(control, announcements[next % members.size()]);
      }
      flooded += 20;
      std::this_thread::sleep_for(10ms);
    }
  });
  std::this_thread::sleep_for(1s);  // the backlog is full by now

  std::vector<Clock::duration> waits;
  for (int i = 0; i < 20; ++i) {
    LoopbackSocket newcomer("127.0.2.1");
    Clock::time_point sent = Clock::now();
    newcomer.SendTo(control, MakeRegisterRequest("127.0.2.1"));
    if (newcomer.Receive(2s)) waits.push_back(Clock::now() - sent);
    sent = Clock::now();
    newcomer.SendTo(probe, MakeProbeRequest());
    if (newcomer.Receive(2s)) waits.push_back(Clock::now() - sent);
    std::this_thread::sleep_for(50ms);
  }
  stop = true;
  flood.join();
  ASSERT_FALSE(waits.empty()) << "no registration was answered";

  // Unprotected, none was answered within the flood (median 3.9 s after it). The machine is
  // shared with other tests, so the kernel may drop a datagram or the server wait for a core
  // now and then: the answers as a whole, and their median, tell the fault apart from that.
  const auto in_time = std::count_if(waits.begin(), waits.end(), [](auto w) { return w < 100ms; });
  std::sort(waits.begin(), waits.end());
  std::cout
      << flooded << " announcements flooded; " << waits.size() << " of 40 answered, " << in_time
      << " within 100 ms, median "
      << std::chrono::duration_cast<std::chrono::microseconds>(waits[waits.size() / 2]).count()
      << " us\n";
  EXPECT_GE(waits.size(), 38u);
  EXPECT_LT(waits[waits.size() / 2], 100ms);
  server.Signal(SIGTERM);
  EXPECT_EQ(server.Wait(5s), 0);
}

}  // namespace
}  // namespace corvane
