/*
 * Checks TTimer on a one-host simulated world. A table of scripts schedules enable, disable and
 * interval changes at fixed virtual times and compares the times OnTimer saw. Separate tests check
 * what a handler may do to its own timer during a tick: disable it, restart it, destroy it,
 * replace itself or throw.
 */
#include "platform/runtime/timer.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/runtime/sim_world.h"

namespace corvane {
namespace {

using std::chrono_literals::operator""ms;

// One scripted change to the timer; interval is read only for kSetInterval.
struct TimerAction {
  enum Kind { kEnable, kDisable, kSetInterval };
  Millis at;
  Kind kind;
  Millis interval{0};
};

// fires lists, in order, every virtual time at which OnTimer must run within run_for; name becomes
// the test's name.
struct TimerCase {
  std::string name;
  Millis interval;
  bool enabled;
  std::vector<TimerAction> actions;
  Millis run_for;
  std::vector<Millis> fires;
};

class TimerScriptTest : public testing::TestWithParam<TimerCase> {};

TEST_P(TimerScriptTest, FiresAtExpectedTimes) {
  const TimerCase& c = GetParam();
  SimWorld world(1);
  SimHost& host = world.AddHost("alpha", "10.0.0.1");
  TTimer timer(host, c.interval, c.enabled);
  std::vector<Millis> fires;
  timer.OnTimer = [&] { fires.push_back(host.now()); };
  for (const TimerAction& action : c.actions) {
    // action is captured by copy so each scheduled step keeps its own values; timer is captured by
    // reference because it outlives RunFor.
    world.Schedule(action.at, [&timer, action] {
      switch (action.kind) {
        case TimerAction::kEnable:
          timer.SetEnabled(true);
          break;
        case TimerAction::kDisable:
          timer.SetEnabled(false);
          break;
        case TimerAction::kSetInterval:
          timer.SetInterval(action.interval);
          break;
      }
    });
  }
  world.RunFor(c.run_for);
  EXPECT_EQ(fires, c.fires);
}

using A = TimerAction;

// Worked expectations: enabling a 1000 ms timer at 250 gives ticks at 1250 and 2250. Disabling at
// 1500 and enabling at 1700 gives 2700 and 3700. A new 500 ms interval at 1500 restarts the count,
// giving 2000, 2500 and 3000. The same interval leaves the period alone. An interval of 0 keeps an
// enabled timer silent until a real interval is set, as in 500 + 200 = 700 and 900.
INSTANTIATE_TEST_SUITE_P(
    Sequences, TimerScriptTest,
    testing::Values(
        TimerCase{"RunsFromCreation", 1000ms, true, {}, 3500ms, {1000ms, 2000ms, 3000ms}},
        TimerCase{"CreatedDisabledStaysQuiet", 1000ms, false, {}, 3500ms, {}},
        TimerCase{"EnableWhenDisabledStartsThen",
                  1000ms,
                  false,
                  {{250ms, A::kEnable}},
                  2500ms,
                  {1250ms, 2250ms}},
        TimerCase{"EnablingARunningTimerKeepsItsPeriod",
                  1000ms,
                  true,
                  {{1500ms, A::kEnable}},
                  3500ms,
                  {1000ms, 2000ms, 3000ms}},
        TimerCase{"DisableThenEnableStartsAFreshPeriod",
                  1000ms,
                  true,
                  {{1500ms, A::kDisable}, {1700ms, A::kEnable}},
                  4000ms,
                  {1000ms, 2700ms, 3700ms}},
        TimerCase{"DisableAndEnableAtOneInstantRestarts",
                  1000ms,
                  true,
                  {{1500ms, A::kDisable}, {1500ms, A::kEnable}},
                  3600ms,
                  {1000ms, 2500ms, 3500ms}},
        TimerCase{"NewIntervalRestartsARunningTimer",
                  1000ms,
                  true,
                  {{1500ms, A::kSetInterval, 500ms}},
                  3000ms,
                  {1000ms, 2000ms, 2500ms, 3000ms}},
        TimerCase{"SameIntervalKeepsThePeriod",
                  1000ms,
                  true,
                  {{1500ms, A::kSetInterval, 1000ms}},
                  3500ms,
                  {1000ms, 2000ms, 3000ms}},
        TimerCase{"IntervalSetWhileDisabledAppliesOnEnable",
                  1000ms,
                  false,
                  {{500ms, A::kSetInterval, 300ms}, {1000ms, A::kEnable}},
                  1700ms,
                  {1300ms, 1600ms}},
        TimerCase{"IntervalZeroIsQuietUntilSet",
                  0ms,
                  true,
                  {{500ms, A::kSetInterval, 200ms}},
                  1000ms,
                  {700ms, 900ms}},
        TimerCase{"IntervalZeroStopsARunningTimer",
                  1000ms,
                  true,
                  {{1500ms, A::kSetInterval, 0ms}},
                  5000ms,
                  {1000ms}}),
    [](const testing::TestParamInfo<TimerCase>& info) { return info.param.name; });

class TimerHandlerTest : public testing::Test {
 protected:
  SimWorld world_{1};
  SimHost& host_ = world_.AddHost("alpha", "10.0.0.1");
};

TEST_F(TimerHandlerTest, HandlerMayDisableOrRestartItsOwnTimer) {
  TTimer once(host_, 1000ms, true);
  TTimer restarted(host_, 1000ms, true);
  std::vector<Millis> once_fires;
  std::vector<Millis> restarted_fires;
  once.OnTimer = [&] {
    once_fires.push_back(host_.now());
    once.SetEnabled(false);
  };
  restarted.OnTimer = [&] {
    restarted_fires.push_back(host_.now());
    // Disabling and enabling inside the tick gives one fresh period, not two ticks.
    restarted.SetEnabled(false);
    restarted.SetEnabled(true);
    // Only the first tick switches to 300 ms. The ticks after 1000 then come at 1300, 1600 and
    // 1900 within the 2000 ms run.
    if (restarted_fires.size() == 1) restarted.SetInterval(300ms);
  };
  world_.RunFor(2000ms);
  EXPECT_EQ(once_fires, std::vector<Millis>({1000ms}));
  EXPECT_EQ(restarted_fires, std::vector<Millis>({1000ms, 1300ms, 1600ms, 1900ms}));
}

TEST_F(TimerHandlerTest, HandlerMayDestroyItsOwnTimer) {
  auto timer = std::make_unique<TTimer>(host_, 100ms, true);
  int fires = 0;
  timer->OnTimer = [&] {
    ++fires;
    // Destroys the timer from inside its own tick; the test expects exactly one tick and a null
    // pointer afterwards.
    timer.reset();
  };
  world_.RunFor(1000ms);
  EXPECT_EQ(fires, 1);
  EXPECT_EQ(timer, nullptr);
}

TEST_F(TimerHandlerTest, HandlerMayReplaceItself) {
  TTimer timer(host_, 100ms, true);
  std::string trace;
  timer.OnTimer = [&] {
    trace += 'a';
    // The new handler takes over from the next tick: ticks at 100, 200 and 300 ms give "abb".
    timer.OnTimer = [&] { trace += 'b'; };
  };
  world_.RunFor(300ms);
  EXPECT_EQ(trace, "abb");
}

TEST_F(TimerHandlerTest, ThrowingHandlerKeepsTheTimerAndTheLoopRunning) {
  TTimer failing(host_, 100ms, true);
  TTimer healthy(host_, 150ms, true);
  int failing_fires = 0;
  int healthy_fires = 0;
  failing.OnTimer = [&] {
    ++failing_fires;
    throw std::runtime_error("tick failed");
  };
  healthy.OnTimer = [&] { ++healthy_fires; };
  // Over 600 ms the 100 ms timer must tick 6 times even though every call throws. The 150 ms timer
  // ticks at 150, 300, 450 and 600, which is 4.
  world_.RunFor(600ms);
  EXPECT_EQ(failing_fires, 6);
  EXPECT_EQ(healthy_fires, 4);
  EXPECT_TRUE(failing.Enabled());
}

TEST_F(TimerHandlerTest, DestroyedTimerNeverFires) {
  int fires = 0;
  {
    TTimer timer(host_, 100ms, true);
    timer.OnTimer = [&] { ++fires; };
    // Ticks at 100 and 200 ms fall before the timer is destroyed; the later 1000 ms must add none.
    world_.RunFor(250ms);
  }
  world_.RunFor(1000ms);
  EXPECT_EQ(fires, 2);
}

}  // namespace
}  // namespace corvane
