// The server's name looked up on the Qt runtime while the name server never answers: run by
// slow_name_server.sh, which gives this program a mount namespace whose /etc/resolv.conf
// names only 127.0.15.53 (with a 2 s time-out); here a socket bound there takes the queries
// and never answers them.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QUdpSocket>
#include <functional>
#include <optional>

#include "platform/runtime/qt_runtime.h"
#include "protocol/server_endpoint.h"
#include "support/loop_gaps.h"
#include "support/real_tier.h"

namespace corvane {
namespace {

class SlowNameServerTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!silent_.bind(QHostAddress(QStringLiteral("127.0.15.53")), 53)) {
      CORVANE_REAL_TIER_UNAVAILABLE("cannot bind the silent name server at 127.0.15.53:53");
    }
  }
  // Runs the loop for `ms`, or until `done`; returns the longest time the loop was held.
  static qint64 LongestGapWhileRunning(int ms, const std::function<bool()>& done = nullptr) {
    test_support::LoopGaps gaps;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms && !(done && done())) {
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return gaps.Longest();
  }

  QUdpSocket silent_;
  QtRuntime runtime_;
};

TEST_F(SlowNameServerTest, LookingTheServerUpNeverHoldsTheLoop) {
  // The namespace does what it should: a lookup that waits takes the time-out.
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(runtime_.ResolveIpv4("blocking.corvane.test"), std::nullopt);
  if (clock.elapsed() < 1500) {
    CORVANE_REAL_TIER_UNAVAILABLE("name lookups do not wait for the silent name server here ("
                                  << clock.elapsed() << " ms)");
  }

  // The endpoint's sends fail at once while the lookup is under way, and the loop runs on.
  ServerEndpoint server(runtime_, "rendezvous.corvane.test", 7733, 7732);
  clock.restart();
  for (int i = 0; i < 10; ++i) EXPECT_EQ(server.Control(), std::nullopt);
  EXPECT_EQ(server.Probe(), std::nullopt);
  EXPECT_LT(clock.elapsed(), 200);
  EXPECT_LT(LongestGapWhileRunning(2500), 500);

  // The answer, when the time-out gives it, comes as an event of the loop.
  bool answered = false;
  std::optional<Ipv4> found = Ipv4{1};
  runtime_.ResolveIpv4Async("other.corvane.test", [&](std::optional<Ipv4> address) {
    answered = true;
    found = address;
  });
  EXPECT_FALSE(answered);
  EXPECT_LT(LongestGapWhileRunning(10000, [&] { return answered; }), 500);
  EXPECT_TRUE(answered);
  EXPECT_EQ(found, std::nullopt);
}

}  // namespace
}  // namespace corvane
