#include "protocol/server_endpoint.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/runtime/sim_world.h"
#include "support/forwarding_runtime.h"

namespace corvane {
namespace {

const Ipv4 kFirst = *ParseIpv4("198.51.100.7");
const Ipv4 kSecond = *ParseIpv4("198.51.100.8");

// A simulated host whose name lookups wait until the test answers them, as a name server
// that takes its time does.
class SlowNamesRuntime : public test_support::ForwardingRuntime {
 public:
  using ForwardingRuntime::ForwardingRuntime;
  std::optional<Ipv4> ResolveIpv4(std::string_view) override {
    ADD_FAILURE() << "a lookup that holds the loop";
    return std::nullopt;
  }
  void ResolveIpv4Async(std::string host, std::function<void(std::optional<Ipv4>)> done) override {
    asked.push_back({std::move(host), std::move(done)});
  }

  // Answers the oldest lookup still waiting.
  void Answer(std::optional<Ipv4> address) {
    ASSERT_FALSE(asked.empty());
    auto done = std::move(asked.front().second);
    asked.erase(asked.begin());
    done(address);
  }

  std::vector<std::pair<std::string, std::function<void(std::optional<Ipv4>)>>> asked;
};

class ServerEndpointTest : public testing::Test {
 protected:
  SimWorld world_{1};
  SimHost& host_ = world_.AddHost("alpha", "10.0.0.1");
  SlowNamesRuntime runtime_{host_};
};

TEST_F(ServerEndpointTest, SendsGoToTheLastAnswerWhileTheNextLookupIsUnderWay) {
  ServerEndpoint server(runtime_, "server.example", 7733, 7732);
  ASSERT_EQ(runtime_.asked.size(), 1u) << "the first lookup starts at once";
  EXPECT_EQ(runtime_.asked[0].first, "server.example");
  // No answer yet: sends fail at once rather than wait, and ask no second time.
  EXPECT_EQ(server.Control(), std::nullopt);
  EXPECT_EQ(server.Probe(), std::nullopt);
  EXPECT_EQ(runtime_.asked.size(), 1u);
  EXPECT_FALSE(server.IsControlSource({kFirst, 7733}));

  runtime_.Answer(kFirst);
  EXPECT_TRUE(server.IsControlSource({kFirst, 7733}));
  EXPECT_TRUE(server.IsProbeSource({kFirst, 7732}));
  // Each send looks the name up again, one lookup at a time, and goes where the last went.
  EXPECT_EQ(server.Control(), (Endpoint{kFirst, 7733}));
  EXPECT_EQ(server.Probe(), (Endpoint{kFirst, 7732}));
  EXPECT_EQ(runtime_.asked.size(), 1u);
  runtime_.Answer(kSecond);
  EXPECT_EQ(server.Control(), (Endpoint{kSecond, 7733}));

  // A name that no longer resolves: sends fail, the server's datagrams are still known.
  runtime_.Answer(std::nullopt);
  EXPECT_EQ(server.Control(), std::nullopt);
  EXPECT_TRUE(server.IsControlSource({kSecond, 7733}));
}

TEST_F(ServerEndpointTest, AnAnswerForAFormerNameOrAGoneEndpointIsDropped) {
  auto server = std::make_unique<ServerEndpoint>(runtime_, "old.example", 7733, 7732);
  server->SetHost("new.example");
  ASSERT_EQ(runtime_.asked.size(), 2u);
  EXPECT_EQ(runtime_.asked[1].first, "new.example");
  runtime_.Answer(kFirst);  // the old name's
  EXPECT_EQ(server->Control(), std::nullopt);
  EXPECT_FALSE(server->IsControlSource({kFirst, 7733}));
  runtime_.Answer(kSecond);
  EXPECT_EQ(server->Control(), (Endpoint{kSecond, 7733}));

  // A dotted address needs no lookup.
  server->SetHost("192.0.2.5");
  EXPECT_EQ(server->Control(), (Endpoint{*ParseIpv4("192.0.2.5"), 7733}));
  server.reset();
  while (!runtime_.asked.empty()) runtime_.Answer(kFirst);  // into nothing
}

}  // namespace
}  // namespace corvane
