#include "session/peer_path.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace corvane {

void PrintTo(const PathMark& mark, std::ostream* out) {
  *out << PathStateWord(mark.state) << " since " << mark.since.count() / 1000 << " s";
}

namespace {

// What the liveness exchange tells a path, at whole seconds: the peer heard from its public
// address ('H') or its LAN address ('L'), announced by the server ('A'), sent to ('S').
struct Event {
  char what;
  int second;
};

PathMark At(PathState state, int second) {
  return {state, Millis(second * 1000)};
}

// Every `period` seconds from `first` to `last`, both included.
std::vector<Event> Every(char what, int first, int last, int period = 10) {
  std::vector<Event> events;
  for (int s = first; s <= last; s += period) events.push_back({what, s});
  return events;
}

std::vector<Event> Join(std::vector<std::vector<Event>> parts) {
  std::vector<Event> all;
  for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

void Apply(PeerPath& path, const std::vector<Event>& events, int second, PathMark* changed) {
  const Millis now(second * 1000);
  for (const Event& e : events) {
    if (e.second != second) continue;
    if (e.what == 'H' || e.what == 'L') path.Heard(now, e.what == 'L');
    if (e.what == 'A') path.Announced(now);
    if (e.what == 'S') path.Sent(now);
  }
  if (path.Update(now) && changed != nullptr) *changed = path.Mark();
}

struct PathCase {
  const char* name;
  std::vector<Event> events;  // the peer joins at 0 s, announced and sent its openers
  std::vector<PathMark> changes;
};

TEST(PeerPathTest, StatesAndTheTimesTheyBeganFollowTheExchange) {
  const auto announced = Every('A', 0, 60);
  const auto sent = Every('S', 0, 60);
  const std::vector<PathCase> cases = {
      {"heard from its public address",
       Join({announced, sent, Every('H', 8, 58)}),
       {At(PathState::Direct, 8)}},
      {"one lost datagram keeps the path",
       Join({announced, sent, {{'H', 8}, {'H', 28}, {'H', 48}}}),
       {At(PathState::Direct, 8)}},
      {"heard from its LAN address, then from its public one",
       Join({announced, sent, {{'L', 8}, {'L', 18}, {'H', 25}, {'H', 35}, {'H', 45}}}),
       {At(PathState::Lan, 8), At(PathState::Direct, 25)}},
      {"two lost datagrams while still announced: one way",
       Join({announced, sent, {{'H', 8}, {'H', 18}}}),
       {At(PathState::Direct, 8), At(PathState::OneWay, 43)}},
      {"never heard while announced: one way once the first silence runs out",
       Join({announced, sent}),
       {At(PathState::OneWay, 25)}},
      {"heard again after one way",
       Join({announced, sent, {{'H', 40}, {'H', 50}, {'H', 60}}}),
       {At(PathState::OneWay, 25), At(PathState::Direct, 40)}},
      {"gone: silent and no longer announced",
       Join({Every('A', 0, 10), sent, {{'H', 8}, {'H', 18}}}),
       {At(PathState::Direct, 8), At(PathState::None, 43)}},
      {"one way, then no longer announced",
       Join({Every('A', 0, 40), sent}),
       {At(PathState::OneWay, 25), At(PathState::None, 53)}},
      {"announced but nothing can be sent to it", Every('A', 0, 60), {At(PathState::None, 25)}},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Judged every second, as the idle step does.
    PeerPath path(Millis(0));
    std::vector<PathMark> changes;
    for (int s = 0; s <= 60; ++s) {
      PathMark changed{PathState::Waiting, Millis(-1)};
      Apply(path, c.events, s, &changed);
      if (changed.since != Millis(-1)) changes.push_back(changed);
    }
    EXPECT_EQ(changes, c.changes);

    // Judged only when something happens and at the end: the same times.
    PeerPath rarely(Millis(0));
    for (int s = 0; s <= 60; ++s) {
      bool any = s == 60;
      for (const Event& e : c.events) any = any || e.second == s;
      if (any) Apply(rarely, c.events, s, nullptr);
    }
    EXPECT_EQ(rarely.Mark(), c.changes.back());
  }
}

TEST(PeerPathTest, ANewPeerWaitsUntilItsFirstSilenceRunsOut) {
  PeerPath path(Millis(5000));
  path.Announced(Millis(5000));
  path.Sent(Millis(5000));
  EXPECT_FALSE(path.Update(Millis(30000)));  // 25 s: still waiting
  EXPECT_EQ(path.Mark(), At(PathState::Waiting, 5));
  EXPECT_TRUE(path.Update(Millis(30001)));
  EXPECT_EQ(path.Mark().state, PathState::None);  // no announcement for 25 s: gone
}

}  // namespace
}  // namespace corvane
