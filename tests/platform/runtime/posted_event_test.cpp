/*
 * Tests PostedEvent, work that runs once however often it was posted before it runs. The tests run
 * against two runtimes chosen by the parameter: the SimHost itself and a ForwardingRuntime over
 * it. A SimWorld drives time, and RunFor runs the work that is due. The second suite checks
 * SimEventQueue against an ordered map.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/runtime/sim_event_queue.h"
#include "platform/runtime/sim_world.h"
#include "support/forwarding_runtime.h"

namespace corvane {
namespace {

using std::chrono_literals::operator""ms;

using test_support::ForwardingRuntime;

class PostedEventTest : public testing::TestWithParam<bool> {
 protected:
  // The same traces are expected whichever runtime the parameter selects.
  Runtime& runtime() { return GetParam() ? static_cast<Runtime&>(forwarding_) : host_; }

  SimWorld world_{3};
  SimHost& host_ = world_.AddHost("alpha", "10.0.0.1");
  ForwardingRuntime forwarding_{host_};
  std::string trace_;
};

TEST_P(PostedEventTest, RunsOnceForPostsBeforeItRunsInOrderWithPostedWork) {
  auto event = runtime().CreatePostedEvent([&] { trace_ += 'E'; });
  runtime().post([&] { trace_ += 'a'; });
  // Two posts before a run give one run, placed where the first post was: after a and before b.
  event->Post();
  event->Post();
  EXPECT_TRUE(event->Pending());
  runtime().post([&] { trace_ += 'b'; });
  world_.RunFor(0ms);
  EXPECT_EQ(trace_, "aEb");
  EXPECT_FALSE(event->Pending());

  // Posted again from its own work: a second run, after what was pending then.
  int runs = 0;
  std::unique_ptr<PostedEvent> again;
  // The repost inside the first run happens before p is posted, so the second R runs before p.
  again = runtime().CreatePostedEvent([&] {
    trace_ += 'R';
    if (++runs < 2) {
      again->Post();
      runtime().post([&] { trace_ += 'p'; });
    }
  });
  trace_.clear();
  again->Post();
  world_.RunFor(0ms);
  EXPECT_EQ(trace_, "RRp");
}

TEST_P(PostedEventTest, CancelAndDestructionDropAQueuedRun) {
  auto cancelled = runtime().CreatePostedEvent([&] { trace_ += 'c'; });
  auto destroyed = runtime().CreatePostedEvent([&] { trace_ += 'd'; });
  cancelled->Post();
  destroyed->Post();
  cancelled->Cancel();
  EXPECT_FALSE(cancelled->Pending());
  // Destroying an event with a queued run drops that run just as Cancel does.
  destroyed.reset();
  world_.RunFor(10ms);
  EXPECT_EQ(trace_, "");

  // Posted again after a cancel, it runs once; work that destroys its own event is safe.
  cancelled->Post();
  cancelled->Cancel();
  // Post, Cancel, Post leaves exactly one queued run.
  cancelled->Post();
  std::unique_ptr<PostedEvent> self;
  self = runtime().CreatePostedEvent([&] {
    // The event is destroyed from inside its own run, and the rest of that run still appends s.
    self.reset();
    trace_ += 's';
  });
  self->Post();
  world_.RunFor(10ms);
  EXPECT_EQ(trace_, "cs");
}

INSTANTIATE_TEST_SUITE_P(Runtimes, PostedEventTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "DefaultThroughPost" : "SimHost";
                         });

// The heap against an ordered map as the reference: random adds, cancels (some of keys
// already gone) and takes always come out in order of time, then insertion.
TEST(SimEventQueue, TakesInKeyOrderThroughAddsAndCancels) {
  std::mt19937_64 random(11);
  SimEventQueue queue;
  std::map<SimEventQueue::Key, int> reference;
  std::vector<SimEventQueue::Key> issued;
  std::uint64_t sequence = 0;
  int taken = 0;
  for (int step = 0; step < 5000; ++step) {
    // Half the steps add a key, a quarter cancel a key that may already be cancelled or taken, and
    // a quarter take the earliest key.
    const auto action = random() % 4;
    if (action <= 1) {
      // Times span only 0 to 49 ms, so many keys share a time and the sequence number breaks the
      // tie.
      const SimEventQueue::Key key{Millis(random() % 50), sequence++};
      const int id = static_cast<int>(key.sequence);
      queue.Add(key, [&taken, id] { taken = id; });
      reference.emplace(key, id);
      issued.push_back(key);
    } else if (action == 2 && !issued.empty()) {
      const SimEventQueue::Key key = issued[random() % issued.size()];
      queue.Cancel(key);
      reference.erase(key);
    } else if (!reference.empty()) {
      // Next must equal the smallest key the map still holds, and running the taken work shows
      // which entry came out.
      ASSERT_EQ(queue.Next(), reference.begin()->first);
      queue.TakeNext()();
      EXPECT_EQ(taken, reference.begin()->second);
      reference.erase(reference.begin());
    }
    ASSERT_EQ(queue.Size(), reference.size());
  }
  while (!reference.empty()) {
    ASSERT_EQ(queue.Next(), reference.begin()->first);
    queue.TakeNext()();
    EXPECT_EQ(taken, reference.begin()->second);
    reference.erase(reference.begin());
  }
  EXPECT_TRUE(queue.Empty());
  EXPECT_FALSE(queue.Next().has_value());
}

}  // namespace
}  // namespace corvane
