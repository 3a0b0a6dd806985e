// The jitter of a peer's arrivals and the pre-roll that covers it.
#include "voice/jitter_estimate.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

namespace corvane {
namespace {

using std::chrono_literals::operator""ms;

struct Arrival {
  Millis at;
  bool burst_start = false;
};

// `count` arrivals of one burst from `from`, the i-th at nominal i * 29.025 ms plus `late(i)`.
std::vector<Arrival> Burst(Millis from, int count, const std::function<Millis(int)>& late) {
  std::vector<Arrival> arrivals;
  for (int i = 0; i < count; ++i) {
    const Millis at = from + Millis(i * 29025 / 1000) + late(i);
    arrivals.push_back({at, i == 0});
  }
  return arrivals;
}

std::vector<Arrival> Join(std::vector<Arrival> a, const std::vector<Arrival>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Millis OnTime(int) {
  return 0ms;
}

TEST(JitterEstimateTest, JitterAndPrerollFollowTheArrivals) {
  std::mt19937 random(3);
  std::uniform_int_distribution<int> up_to_60(0, 60);
  const std::vector<Arrival> uniform_60 =
      Burst(0ms, 200, [&](int) { return Millis(up_to_60(random)); });
  struct Case {
    const char* name;
    std::vector<Arrival> arrivals;
    Millis min_jitter, max_jitter;
    std::uint8_t preroll;
  };
  const Case cases[] = {
      {"steady", Burst(0ms, 100, OnTime), 0ms, 1ms, 2},
      {"one late by 60 ms", Burst(0ms, 100, [](int i) { return i == 50 ? 60ms : 0ms; }), 59ms, 60ms,
       3},
      {"uniform 0 to 60 ms", uniform_60, 45ms, 60ms, 3},
      // Ten late blocks in a row: each one is as late as the first.
      {"a stall of 100 ms", Burst(0ms, 100, [](int i) { return i >= 40 && i < 50 ? 100ms : 0ms; }),
       95ms, 100ms, 4},
      {"a stall of 2 s", Burst(0ms, 100, [](int i) { return i == 50 ? 2000ms : 0ms; }), 2000ms,
       2000ms, JitterEstimate::kMaxPreroll},
      // A late first datagram sets a late schedule; the next, on time, moves it back.
      {"late first", Burst(0ms, 100, [](int i) { return i == 0 ? 40ms : 0ms; }), 0ms, 1ms, 2},
      // The pause between bursts is no lateness.
      {"two bursts", Join(Burst(0ms, 50, OnTime), Burst(5000ms, 50, OnTime)), 0ms, 1ms, 2},
      // The window forgets a late block after kWindow more.
      {"late, then quiet", Burst(0ms, 140, [](int i) { return i == 5 ? 300ms : 0ms; }), 0ms, 1ms,
       2},
      // A lost block shifts the rest by one buffer, until the schedule catches up.
      {"one lost", Burst(0ms, 400, [](int i) { return i >= 20 ? 29ms : 0ms; }), 0ms, 5ms, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JitterEstimate estimate;
    EXPECT_EQ(estimate.Preroll(), JitterEstimate::kMinPreroll);
    for (const Arrival& a : c.arrivals) estimate.Arrived(a.at, a.burst_start);
    EXPECT_GE(estimate.Jitter(), c.min_jitter);
    EXPECT_LE(estimate.Jitter(), c.max_jitter);
    EXPECT_EQ(estimate.Preroll(), c.preroll);
  }
}

}  // namespace
}  // namespace corvane
