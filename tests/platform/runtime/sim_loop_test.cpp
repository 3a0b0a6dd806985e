/*
 * Tests the SimWorld virtual-time event loop through two hosts: posted work order, nested
 * processEvents, idle steps, timers and the RunFor and RunUntil drivers. Time moves only as the
 * world runs, so RunFor(0ms) runs everything due now and leaves Now() at its old value. The
 * fixture's world, seeded with 7, holds hosts alpha and beta, and tests record their order of
 * events in trace_.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>

#include "platform/runtime/sim_world.h"
#include "platform/runtime/timer.h"

namespace corvane {
namespace {

using std::chrono_literals::operator""ms;
using std::chrono_literals::operator""s;

class SimLoopTest : public testing::Test {
 protected:
  SimWorld world_{7};
  SimHost& alpha_ = world_.AddHost("alpha", "10.0.0.1");
  SimHost& beta_ = world_.AddHost("beta", "10.0.0.2");
  std::string trace_;
};

TEST_F(SimLoopTest, PostedWorkRunsInOrderAfterWhatIsPending) {
  alpha_.post([&] {
    trace_ += 'a';
    alpha_.post([&] { trace_ += 'c'; });
  });
  alpha_.post([&] { trace_ += 'b'; });
  world_.RunFor(0ms);
  EXPECT_EQ(trace_, "abc");
  EXPECT_EQ(world_.Now(), 0ms);
}

TEST_F(SimLoopTest, ExceptionIsSwallowedAndTheLoopCarriesOn) {
  alpha_.post([] { throw std::runtime_error("step failed"); });
  alpha_.post([&] { trace_ += 'a'; });
  TTimer timer(beta_, 100ms, true);
  timer.OnTimer = [&] { trace_ += 't'; };
  world_.RunFor(250ms);
  // The throwing work is skipped and 'a' still runs; the 100 ms timer fires at 100 and 200 ms
  // within the 250 ms run.
  EXPECT_EQ(trace_, "att");
}

TEST_F(SimLoopTest, ProcessEventsRunsThisHostsDueEventsNested) {
  TTimer later(alpha_, 10ms, true);
  later.OnTimer = [&] { trace_ += 'L'; };
  alpha_.post([&] {
    trace_ += '(';
    alpha_.processEvents();
    trace_ += ')';
  });
  alpha_.post([&] {
    trace_ += '[';
    alpha_.processEvents();  // re-entered from inside the outer call
    trace_ += ']';
  });
  alpha_.post([&] { trace_ += 'c'; });
  beta_.post([&] { trace_ += 'x'; });
  // Each nested processEvents runs only alpha's events already queued, so the second post runs
  // inside the first call and the third inside the second, giving "([c])" before beta's 'x'.
  world_.RunFor(0ms);
  // The timer 10 ms ahead and the other host's event stay out of the nested calls.
  EXPECT_EQ(trace_, "([c])x");
}

TEST_F(SimLoopTest, ProcessEventsRunsOnlyWhatWasPendingWhenCalled) {
  // A handler that posts itself and lets events run: the nested calls stop at what was
  // pending when the outermost one began, instead of recursing without end.
  int rounds = 0;
  int depth = 0;
  int deepest = 0;
  std::function<void()> again = [&] {
    ++rounds;
    deepest = std::max(deepest, ++depth);
    if (rounds < 6) alpha_.post(again);
    alpha_.processEvents();
    --depth;
  };
  alpha_.post(again);
  // World-scheduled work runs after the outermost call returns; by then exactly two rounds have
  // run, since a nested call does not pick up rounds posted while it runs.
  world_.Schedule(0ms, [&] { trace_ += std::to_string(rounds); });
  world_.RunFor(0ms);
  EXPECT_EQ(trace_, "2");
  EXPECT_EQ(rounds, 6);
  EXPECT_EQ(deepest, 2);
}

TEST_F(SimLoopTest, IdleStepRunsOncePerBatchOfTheHostsOwnEvents) {
  int alpha_idle = 0;
  int beta_idle = 0;
  alpha_.setIdleStep([&] {
    ++alpha_idle;
    trace_ += 'i';
  });
  beta_.setIdleStep([&] { ++beta_idle; });
  world_.RunFor(0ms);  // each host goes idle once at start
  EXPECT_EQ(alpha_idle, 1);
  EXPECT_EQ(beta_idle, 1);

  TTimer timer(alpha_, 1s, true);
  timer.OnTimer = [&] {
    trace_ += 't';
    alpha_.post([&] { trace_ += 'p'; });
  };
  trace_.clear();
  world_.RunFor(3s);
  // Each tick posts 'p', which runs in the same batch, and the idle step then closes the batch:
  // one "tpi" per second for 3 s.
  EXPECT_EQ(trace_, "tpitpitpi");
  EXPECT_EQ(beta_idle, 1);  // nothing happened on beta: no idle step, no spinning
}

TEST_F(SimLoopTest, IdleStepRunsAgainAfterWorkItCaused) {
  int idle = 0;
  alpha_.setIdleStep([&] {
    if (++idle == 1) alpha_.post([&] { trace_ += 'w'; });
  });
  world_.RunFor(10s);
  EXPECT_EQ(trace_, "w");
  // The idle step's own post makes alpha busy again, so idle runs once more after 'w' and then no
  // more while nothing is pending.
  EXPECT_EQ(idle, 2);
}

TEST_F(SimLoopTest, IdleStepThatThrowsDoesNotStopTheWorld) {
  int idle = 0;
  alpha_.setIdleStep([&] {
    ++idle;
    throw std::runtime_error("idle failed");
  });
  TTimer timer(alpha_, 100ms, true);
  world_.RunFor(300ms);
  // One idle step at start plus one after each of the three ticks gives 4, even though every call
  // throws.
  EXPECT_EQ(idle, 4);
}

TEST_F(SimLoopTest, RunUntilStopsAtTheEventThatSatisfiesIt) {
  int ticks = 0;
  TTimer timer(alpha_, 30ms, true);
  timer.OnTimer = [&] { ++ticks; };
  EXPECT_TRUE(world_.RunUntil([&] { return ticks == 3; }, 1s));
  // Stops at the tick that makes ticks 3, at 90 ms, well before the 1 s limit.
  EXPECT_EQ(world_.Now(), 90ms);
  EXPECT_FALSE(world_.RunUntil([&] { return ticks == 100; }, 600ms));
  // A run whose condition never holds uses its whole limit: 90 + 600 = 690 ms, and 690 / 30 = 23
  // ticks.
  EXPECT_EQ(world_.Now(), 690ms);
  EXPECT_EQ(ticks, 23);
}

TEST_F(SimLoopTest, MinutesOfVoicePacedTicksRunInVirtualTime) {
  TTimer voice(alpha_, 29ms, true);
  int ticks = 0;
  voice.OnTimer = [&] { ++ticks; };
  world_.RunFor(std::chrono::minutes(10));
  // 600000 ms / 29 gives 20689 ticks by integer division, all in virtual time.
  EXPECT_EQ(ticks, 600000 / 29);
  EXPECT_EQ(world_.Now(), std::chrono::minutes(10));
}

TEST_F(SimLoopTest, WorldRunsDoNotNest) {
  bool refused = false;
  // RunFor called from inside a running world throws std::logic_error instead of nesting.
  world_.Schedule(0ms, [&] {
    try {
      world_.RunFor(1s);
    } catch (const std::logic_error&) {
      refused = true;
    }
  });
  world_.RunFor(0ms);
  EXPECT_TRUE(refused);
}

}  // namespace
}  // namespace corvane
