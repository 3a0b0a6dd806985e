#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>
#include <string>

#include "platform/runtime/qt_runtime.h"

namespace corvane {
namespace {

using std::chrono_literals::operator""ms;

TEST(QtRuntimeWaitTest, WaitReturnsWhenAnEventArrivesAndSkipsTheIdleStep) {
  QtRuntime runtime;
  int idle_steps = 0;
  runtime.setIdleStep([&] { ++idle_steps; });
  bool fired = false;
  QTimer::singleShot(30, [&] { fired = true; });
  QElapsedTimer clock;
  clock.start();
  while (!fired && clock.elapsed() < 5000) runtime.processEvents(5000ms);
  EXPECT_TRUE(fired);
  EXPECT_LT(clock.elapsed(), 2000);
  EXPECT_EQ(idle_steps, 0);
}

TEST(QtRuntimeWaitTest, WaitWithoutEventsEnds) {
  // Events the application posted at start may end the wait early; what matters is that a
  // wait with nothing to come never hangs.
  QtRuntime runtime;
  QElapsedTimer clock;
  clock.start();
  runtime.processEvents(50ms);
  EXPECT_LT(clock.elapsed(), 2000);
}

TEST(QtRuntimeWaitTest, OutboundAddressIsNotLoopback) {
  QtRuntime runtime;
  const auto address = runtime.OutboundAddress();
  // A machine without any route has none; one with a route never answers loopback.
  if (address) {
    EXPECT_NE(address->value >> 24, 127u);
  }
}

}  // namespace
}  // namespace corvane
