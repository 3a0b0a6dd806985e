#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/sim_world.h"
#include "server/log_sink.h"
#include "server/rendezvous_server.h"
#include "server/sim_client.h"

namespace corvane {

using std::chrono_literals::operator""ms;
using std::chrono_literals::operator""s;

class CapturingLog : public LogSink {
 public:
  void Line(std::string_view text) override { lines.emplace_back(text); }
  std::size_t Count(std::string_view part) const {
    return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const auto& l) {
      return l.find(part) != std::string::npos;
    }));
  }
  std::vector<std::string> lines;
};

// A server on a public host named "server" and clients on hosts of their own, in a world
// whose links deliver at once, so that every step of a test lands at a known virtual time.
class ServerWorldTest : public testing::Test {
 protected:
  ~ServerWorldTest() override {
    clients_.clear();
    server_.reset();
  }

  void StartServer(ServerConfig config = {}) {
    server_ = std::make_unique<RendezvousServer>(server_host_, std::move(config), log_);
    ASSERT_TRUE(server_->Start()) << server_->Error();
  }

  // A client on a public host of its own, 203.0.113.<n> for the first 199 (above are free
  // for tests), then 203.0.114.<n>; or on a LAN host behind `nat`.
  SimClient& AddClient(const std::string& id, SimNat* nat = nullptr) {
    const int n = nat != nullptr ? 0 : ++public_hosts_;
    const std::string address = nat != nullptr ? "192.168.1." + std::to_string(++lan_hosts_)
                                : n < 200      ? "203.0.113." + std::to_string(n)
                                               : "203.0.114." + std::to_string(n - 199);
    SimHost& host = world_.AddHost("host-" + id, address, nat);
    clients_.push_back(std::make_unique<SimClient>(host, id, "u" + id));
    return *clients_.back();
  }

  // A client that has registered, as every real client does before it announces.
  SimClient& AddRegisteredClient(const std::string& id) {
    SimClient& client = AddClient(id);
    client.Register();
    Settle();
    client.Clear();
    return client;
  }

  void Settle() { world_.RunFor(0ms); }

  // Bytes the server sent to one endpoint, from the network's log.
  std::size_t BytesSentTo(const SimClient& client, std::uint16_t port) {
    std::size_t bytes = 0;
    for (const SimDatagram& d : world_.Network().Log()) {
      if (d.from_host == "server" && d.to.address == client.Host().PublicAddress() &&
          d.to.port == port) {
        bytes += d.bytes.size();
      }
    }
    return bytes;
  }

  std::size_t DatagramsFromServer() {
    return static_cast<std::size_t>(
        std::count_if(world_.Network().Log().begin(), world_.Network().Log().end(),
                      [](const SimDatagram& d) { return d.from_host == "server"; }));
  }

  SimWorld world_{1};
  SimHost& server_host_ = world_.AddHost("server", "198.51.100.1");
  CapturingLog log_;
  std::unique_ptr<RendezvousServer> server_;
  std::vector<std::unique_ptr<SimClient>> clients_;
  int public_hosts_ = 0;
  int lan_hosts_ = 0;
};

}  // namespace corvane
