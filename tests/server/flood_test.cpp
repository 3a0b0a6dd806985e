// The server under floods of forged sources: a full registry still takes real newcomers, a
// channel takes no more than its member limit, the log stays bounded, and what forged
// requests in a victim's name draw onto the victim is bounded by a small factor.
#include <gmock/gmock.h>

#include "protocol/client_datagrams.h"
#include "server/server_fixture.h"

namespace corvane {
namespace {

using testing::IsEmpty;
using testing::SizeIs;

class FloodTest : public ServerWorldTest {
 protected:
  FloodTest() { world_.Network().KeepLog(true); }

  // A client on a host of its own at 100.64.<n / 250>.<n % 250 + 1>, kept by the test.
  SimClient& AddForged(int n) {
    const std::string address =
        "100.64." + std::to_string(n / 250) + "." + std::to_string(n % 250 + 1);
    SimHost& host = world_.AddHost("forged" + std::to_string(n), address);
    clients_.push_back(std::make_unique<SimClient>(host, "f" + std::to_string(n), "forged"));
    return *clients_.back();
  }
};

// Forged ClientIDs are heard once and never again; real clients announce every ten seconds.
// A registry kept full by a steady stream of forged ones evicts those, never the real ones,
// and a real newcomer is taken at its first announcement.
TEST_F(FloodTest, NewcomerJoinsWhileForgedAnnouncementsKeepTheRegistryFull) {
  ServerConfig config;
  config.max_clients = 300;
  StartServer(config);
  SimClient& old = AddRegisteredClient("old");
  old.Announce(7);
  world_.RunFor(10s);
  old.Announce(7);
  int forged = 0;
  while (forged < 299) AddForged(forged++).Announce(8);
  Settle();
  ASSERT_EQ(server_->ClientCount(), 300u);

  SimClient* newcomer = nullptr;
  for (int tick = 0; tick < 400; ++tick) {  // 40 s: ten forged ClientIDs a second
    AddForged(forged++).Announce(8);
    if (tick == 50) {
      newcomer = &AddRegisteredClient("newcomer");
      newcomer->Announce(7);
      Settle();
      EXPECT_THAT(old.AnnouncedIds(), testing::Contains("newcomer"));
    }
    if (tick % 100 == 99) old.Announce(7);
    if (tick > 50 && tick % 100 == 50) newcomer->Announce(7);
    world_.RunFor(100ms);
  }
  EXPECT_EQ(server_->ClientCount(), 300u);
  const std::vector<std::string> heard = old.AnnouncedIds();
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "newcomer"), 4);
  EXPECT_EQ(log_.Count("leave old "), 0u);
  EXPECT_EQ(log_.Count("leave newcomer "), 0u);
}

// Forged ClientIDs announced again and again from one address block fill the registry:
// that block, far beyond its fair share, makes room for a newcomer from elsewhere, but not
// for one more of its own.
TEST_F(FloodTest, TheBlockBeyondItsFairShareMakesRoomForANewcomerFromElsewhere) {
  ServerConfig config;
  config.max_clients = 321;
  config.log_lines_per_block = 1000;
  StartServer(config);
  SimClient& real = AddRegisteredClient("real");
  std::vector<SimClient*> forged;
  for (int h = 0; h < 20; ++h) {
    SimHost& host = world_.AddHost("fh" + std::to_string(h), "100.64.0." + std::to_string(h + 1));
    for (int p = 0; p < 16; ++p) {
      clients_.push_back(
          std::make_unique<SimClient>(host, "f" + std::to_string(h) + "-" + std::to_string(p),
                                      "forged", static_cast<std::uint16_t>(2000 + p)));
      forged.push_back(clients_.back().get());
    }
  }
  for (int round = 0; round < 2; ++round) {
    real.Announce(7);
    for (SimClient* f : forged) f->Announce(8);
    world_.RunFor(10s);
  }
  ASSERT_EQ(server_->ClientCount(), 321u);

  SimHost& neighbour_host = world_.AddHost("neighbour", "100.64.0.200");
  SimClient neighbour(neighbour_host, "neighbour", "n");
  neighbour.Announce(8);
  SimClient& newcomer = AddRegisteredClient("newcomer");
  newcomer.Announce(7);
  Settle();
  EXPECT_EQ(server_->ClientCount(), 321u);
  EXPECT_EQ(log_.Count("join neighbour "), 0u);
  EXPECT_EQ(log_.Count("join newcomer "), 1u);
  EXPECT_THAT(real.AnnouncedIds(), testing::Contains("newcomer"));
  EXPECT_EQ(log_.Count("leave f0-0 \"forged\" 100.64.0.1:2000 channel 8, evicted"), 1u);
}

TEST_F(FloodTest, AChannelAtItsMemberLimitTakesNoOneNew) {
  ServerConfig config;
  config.members_per_channel = 3;
  StartServer(config);
  SimClient& a = AddRegisteredClient("a");
  SimClient& b = AddRegisteredClient("b");
  SimClient& c = AddRegisteredClient("c");
  for (SimClient* member : {&a, &b, &c}) member->Announce(4);
  SimClient& d = AddRegisteredClient("d");
  SimClient& e = AddRegisteredClient("e");
  e.Announce(5);
  Settle();
  a.Clear();

  d.Announce(4);  // new, onto the full channel
  e.Announce(4);  // moving onto it
  b.Announce(4);  // a member already in
  Settle();
  EXPECT_EQ(server_->ClientCount(), 4u);
  EXPECT_THAT(a.AnnouncedIds(), testing::ElementsAre("b"));
  EXPECT_THAT(d.Raw(), IsEmpty());
  EXPECT_EQ(log_.Count("channel 4 is full with 3 members"), 1u);  // once a minute

  for (int period = 0; period < 6; ++period) {
    for (SimClient* member : {&a, &b, &c}) member->Announce(4);
    world_.RunFor(10s);
  }
  d.Announce(4);
  Settle();
  EXPECT_EQ(log_.Count("channel 4 is full with 3 members"), 2u);

  a.Announce(6);  // room again
  d.Announce(4);
  Settle();
  EXPECT_THAT(d.AnnouncedIds(), testing::UnorderedElementsAre("b", "c"));
}

// Joins and leaves from one address block beyond its share of a minute are summed up.
TEST_F(FloodTest, JoinsAndLeavesBeyondABlocksShareAreSummedUpOnceAMinute) {
  ServerConfig config;
  config.log_lines_per_block = 3;
  StartServer(config);
  for (int n = 0; n < 10; ++n) AddForged(n).Announce(2);
  SimClient& other = AddRegisteredClient("other");
  other.Announce(3);
  Settle();
  EXPECT_EQ(log_.Count("join f"), 3u);
  EXPECT_EQ(log_.Count("join other "), 1u);

  world_.RunFor(60s);  // the forged ones fall silent; the minute ends
  EXPECT_EQ(log_.Count("leave f"), 0u);
  EXPECT_EQ(log_.Count("leave other "), 1u);
  EXPECT_EQ(log_.Count("address block 100.64.0.0/24: 7 more joins and 10 more leaves"), 1u);
  const std::size_t lines = log_.lines.size();
  world_.RunFor(120s);
  EXPECT_EQ(log_.lines.size(), lines);  // nothing left to sum up
}

// A forged announcement (or a registration and an announcement) in a victim's name onto a
// busy channel: the victim's address is new to the server, so beyond one answer per
// request it is sent only the new-destination burst and rate until the forged record
// falls silent.
TEST_F(FloodTest, ForgedRequestsDrawAtMostFortyTimesTheirBytesOntoTheVictim) {
  StartServer();
  std::vector<SimClient*> members;
  for (int i = 0; i < 100; ++i) {
    members.push_back(&AddRegisteredClient("m" + std::to_string(i)));
    members.back()->Announce(9);
  }
  world_.RunFor(40s);  // the members are long known

  double worst = 0;
  const std::vector<std::vector<TDatagramType>> attacks = {
      {TDatagramType::dgAnnounce},
      {TDatagramType::dgRegister, TDatagramType::dgAnnounce},
      {TDatagramType::dgAnnounce, TDatagramType::dgRegister},
  };
  int victims = 0;
  for (const auto& attack : attacks) {
    SimHost& victim = world_.AddHost("victim" + std::to_string(victims),
                                     "192.0.2." + std::to_string(100 + victims));
    ++victims;
    SimClient forger(victim, "v" + std::to_string(victims), "victim");
    world_.Network().ClearLog();
    for (const TDatagramType type : attack) {
      type == TDatagramType::dgRegister ? forger.Register() : forger.Announce(9);
    }
    for (int second = 0; second < 60; ++second) {
      for (int i = second % 10; i < 100; i += 10) members[i]->Announce(9);
      world_.RunFor(1s);
    }
    std::size_t drawn = 0;
    for (const SimDatagram& d : world_.Network().Log()) {
      if (d.from_host == "server" && d.to.address == victim.Address()) drawn += d.bytes.size();
    }
    const double factor =
        static_cast<double>(drawn) / static_cast<double>(attack.size() * kDatagramSize);
    EXPECT_LE(factor, 40.0) << attack.size() << " forged datagrams";
    worst = std::max(worst, factor);
  }
  RecordProperty("worst_amplification", std::to_string(worst));
  std::cout << "worst amplification towards a forged victim: " << worst << "\n";
}

}  // namespace
}  // namespace corvane
