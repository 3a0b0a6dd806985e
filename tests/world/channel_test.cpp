// Channel switching as the network sees it, the channel search, and the close handler.
#include <map>
#include <string>

#include "platform/runtime/timer.h"
#include "world/world_fixture.h"

namespace corvane {
namespace {

// Two private codes: P102 opens channel 102, named "Private 102", and E1234 opens 103, named
// "Secret". The search, private-only and light tests depend on P102 mapping to 102.
ServerConfig WithPrivateChannels() {
  ServerConfig config;
  config.private_codes["P102"] = {.number = 102, .name = "Private 102", .state = true};
  config.private_codes["E1234"] = {.number = 103, .name = "Secret", .state = true};
  return config;
}

// The type bytes of what the host sent at virtual time `at`, in order.
std::vector<int> TypesSentAt(SimWorld& world, const SimHost& host, Millis at) {
  std::vector<int> types;
  for (const SimDatagram& d : world.Network().Log()) {
    // Only full-size datagrams from this host, stamped with exactly `at`, are counted. Byte 0 is
    // taken as the type, so the result shows the order in which one event sent its datagrams.
    if (d.from_host == host.Name() && d.time == at && d.bytes.size() == kDatagramSize) {
      types.push_back(d.bytes[0]);
    }
  }
  return types;
}

// These match the first byte that TypesSentAt collects, not the TDatagramType enumerators.
constexpr int kLeave = 4, kAnnounce = 2, kChannelName = 7;

TEST_F(WorldTest, SwitchSendsLeavesThenAnnouncementThenNameRequest) {
  StartServer();
  WorldClient& a = AddClient("alice", "203.0.113.5");
  WorldClient& b = AddClient("bob", "203.0.113.6");
  world_.RunFor(15s);
  ASSERT_EQ(a.Members(), std::vector<std::string>{"bob"});
  ASSERT_EQ(b.Members(), std::vector<std::string>{"alice"});

  // This moves virtual time past the announcement traffic, so the datagrams stamped `switched` are
  // only those caused by the switch.
  world_.RunFor(500ms);
  const Millis switched = world_.Now();
  Act(
      a, [](ClientCore& core) { core.NextChannel(); }, 2s);
  // Three datagrams leave in the same virtual instant, in this order: a leave to bob, the new
  // announcement, then the request for channel 2's name.
  EXPECT_EQ(TypesSentAt(world_, a.host, switched),
            (std::vector<int>{kLeave, kAnnounce, kChannelName}));
  // The last datagram to bob's peer port is a leave. That is why bob drops alice and plays Bye
  // below.
  const auto leaves = SentTo(a.host, {b.host.Address(), PeerPortOf(b)});
  ASSERT_FALSE(leaves.empty());
  EXPECT_EQ(Peer(leaves.back()).Type, TDatagramType::dgLeave);
  EXPECT_EQ(a.core->Channels().Current, 2);
  EXPECT_EQ(a.core->Views().channel.Name(), "Channel 2");
  // Alice is alone on channel 2 and bob is alone on 1, so both lists empty at once.
  EXPECT_TRUE(a.Members().empty());
  EXPECT_TRUE(b.Members().empty());
  EXPECT_EQ(b.sounds.played.back(), static_cast<int>(TSound::Bye));

  // Back to a channel whose name is known: no name request; bob is listed again once the
  // server passes the announcements on.
  const Millis back = world_.Now();
  Act(
      a, [](ClientCore& core) { core.PreviousChannel(); }, 15s);
  // Channel 1's name was learned at start-up, so returning to it sends only the announcement, with
  // no name request.
  EXPECT_EQ(TypesSentAt(world_, a.host, back), (std::vector<int>{kAnnounce}));
  EXPECT_EQ(a.Members(), std::vector<std::string>{"bob"});
  EXPECT_EQ(a.sounds.played.front(), static_cast<int>(TSound::Click));
}

// previous_from_1 is the channel that PreviousChannel reaches from 1. next_from_20 is the one
// NextChannel reaches from 20. Both show which rows the search treats as selectable.
struct SearchCase {
  const char* what;
  bool server;
  const char* code;
  std::int32_t previous_from_1;
  std::int32_t next_from_20;
};

class ChannelSearchTest : public WorldTest, public testing::WithParamInterface<SearchCase> {};

TEST_P(ChannelSearchTest, PreviousAndNextWrapAroundTheSelectableRows) {
  const SearchCase& c = GetParam();
  if (c.server) StartServer(WithPrivateChannels());
  WorldClient& a = AddClient("alice", "203.0.113.5", nullptr, [&](MemorySettingsStore& store) {
    SetText(store, "ChannelKey001", c.code);
  });
  world_.RunFor(5s);
  ASSERT_EQ(a.core->Channels().Current, 1);
  EXPECT_EQ(a.core->Views().channel.NumberText(), "  1");
  Act(
      a, [](ClientCore& core) { core.PreviousChannel(); }, 1s);
  EXPECT_EQ(a.core->Channels().Current, c.previous_from_1);
  // Current is set directly to 19, so one NextChannel is asserted to land on 20 before the step
  // past 20 is checked.
  a.core->Channels().Current = 19;
  Act(
      a, [](ClientCore& core) { core.NextChannel(); }, 1s);
  ASSERT_EQ(a.core->Channels().Current, 20);
  Act(
      a, [](ClientCore& core) { core.NextChannel(); }, 1s);
  EXPECT_EQ(a.core->Channels().Current, c.next_from_20);
  EXPECT_TRUE(a.notices.messages.empty());
}

// The expected rows are as follows. With no server, the search wraps over 1 to 20. Once
// registered, 100 comes before 1 and 21 follows 20. An open P102 puts 102 before 1 instead.
INSTANTIATE_TEST_SUITE_P(Cases, ChannelSearchTest,
                         testing::Values(SearchCase{"BeforeRegistration", false, "", 20, 1},
                                         SearchCase{"PublicChannelsOpen", true, "", 100, 21},
                                         SearchCase{"PrivateChannelOpen", true, "P102", 102, 21}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(WorldTest, PrivateOnlyWithoutACodeEndsWithTheMessage) {
  StartServer();
  WorldClient& a = AddClient("alice", "203.0.113.5", nullptr, [](MemorySettingsStore& store) {
    SetFlag(store, "PrivateOnly", true);
  });
  // Starting at -1 tells a handler that never ran apart from a normal status 0.
  int ended = -1;
  a.core->SetTerminateHandler([&](int status) { ended = status; });
  // After 40 s the client has shown the no-channels notice, ended with status 1, and left Current
  // at 0.
  world_.RunFor(40s);
  EXPECT_EQ(a.notices.messages, std::vector<std::string>{std::string(kNoChannelsMessage)});
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(a.core->Channels().Current, 0);
  for (const SimDatagram& d : world_.Network().Log()) {
    if (d.from_host == "alice") {
      EXPECT_LE(d.time, 1s);  // nothing after the end, no log-off
    }
  }
  EXPECT_EQ(a.store.sessions(), 1);  // settings not saved
}

// A close that runs while the start-up switch lets events run ends the switch there: no
// message after a normal close, nothing sent after the log-off, the microphone left shut.
TEST_F(WorldTest, ClosingDuringTheStartUpSwitchEndsItQuietly) {
  StartServer(WithPrivateChannels());
  // Closed while the search waits for a private channel answer that never comes.
  WorldClient& a = AddClient("alice", "203.0.113.5", nullptr, [](MemorySettingsStore& store) {
    SetFlag(store, "PrivateOnly", true);
    SetText(store, "ChannelKey001", "P999");
  });
  // The timer repeats, so its handler disables it first. That way Close runs only once, at 3 s.
  TTimer close_a(a.host, 3s, true);
  close_a.OnTimer = [&] {
    close_a.SetEnabled(false);
    a.core->Close();
  };
  // Closed as soon as the switch has picked its channel.
  WorldClient& b = AddClient("bob", "203.0.113.6");
  // Bob's Click marks the switch choosing a channel. The close is posted rather than called, so it
  // runs as its own event after the sound callback returns.
  b.sounds.then = [&](int sound) {
    if (sound == static_cast<int>(TSound::Click)) b.host.post([&] { b.core->Close(); });
  };
  std::map<std::string, int> status;
  a.core->SetTerminateHandler([&](int s) { status["alice"] = s; });
  b.core->SetTerminateHandler([&](int s) { status["bob"] = s; });
  world_.RunFor(20s);

  // Both clients end with status 0, the normal-close status. Neither gets the private-only failure
  // status 1.
  EXPECT_EQ(status, (std::map<std::string, int>{{"alice", 0}, {"bob", 0}}));
  for (WorldClient* c : {&a, &b}) {
    SCOPED_TRACE(c->host.Name());
    EXPECT_TRUE(c->notices.messages.empty());
    EXPECT_FALSE(c->core->Audio().MicrophoneOpen());
    // Neither client asked the server for a channel name. This holds whether the search was
    // interrupted or had just finished.
    EXPECT_TRUE(Sent(c->host, kClientControlPort, TDatagramType::dgChannelName).empty());
  }
}

TEST_F(WorldTest, PrivateOnlyLandsOnThePrivateChannelWhoseReplyArrivesDuringTheSearch) {
  StartServer(WithPrivateChannels());
  WorldClient& a = AddClient("alice", "203.0.113.5", nullptr, [](MemorySettingsStore& store) {
    SetFlag(store, "PrivateOnly", true);
    SetText(store, "ChannelKey002", "P102");
  });
  world_.RunFor(5s);
  EXPECT_EQ(a.core->Channels().Current, 102);
  EXPECT_EQ(a.core->Views().channel.NumberText(), "102");
  EXPECT_EQ(a.core->Views().channel.Name(), "Private 102");
  EXPECT_TRUE(a.core->Views().lights.Get(2).lit);
  EXPECT_EQ(a.core->Views().lights.Get(2).hint, "Channel: 102");
  // The private channel was reached even though row 50 stays shut. The search therefore went
  // through the private row, not the public range.
  EXPECT_FALSE(a.core->Channels().Row(50).State);  // the registration reply kept 11-100 shut
  EXPECT_TRUE(a.notices.messages.empty());
}

TEST_F(WorldTest, ClickingALitLightMovesThereAndTheCurrentOneDoesNothing) {
  StartServer(WithPrivateChannels());
  WorldClient& a = AddClient("alice", "203.0.113.5", nullptr, [](MemorySettingsStore& store) {
    SetText(store, "ChannelKey001", "P102");
  });
  WorldClient& b = AddClient("bob", "203.0.113.6");
  world_.RunFor(15s);
  ASSERT_EQ(a.Members(), std::vector<std::string>{"bob"});
  // Only ChannelKey001 is set, so light 2 is dark and clicking it changes nothing.
  Act(
      a, [](ClientCore& core) { core.ClickPrivateLight(2); }, 1s);  // dark: nothing
  EXPECT_EQ(a.core->Channels().Current, 1);
  Act(
      a, [](ClientCore& core) { core.ClickPrivateLight(1); }, 1s);
  EXPECT_EQ(a.core->Channels().Current, 102);
  EXPECT_TRUE(a.Members().empty());
  EXPECT_TRUE(b.Members().empty());
  // The announcement count is noted before the second click, so a click on the current channel's
  // light can be shown to add none.
  const auto announces = Sent(a.host, kClientControlPort, TDatagramType::dgAnnounce);
  Act(
      a, [](ClientCore& core) { core.ClickPrivateLight(1); }, 1s);  // the current channel
  EXPECT_EQ(Sent(a.host, kClientControlPort, TDatagramType::dgAnnounce).size(), announces.size());
}

TEST_F(WorldTest, ExitSaysGoodbyeToEveryPeerThenToTheServerAndSavesTheSettings) {
  StartServer();
  WorldClient& a = AddClient("alice", "203.0.113.5");
  WorldClient& b = AddClient("bob", "203.0.113.6");
  WorldClient& c = AddClient("carol", "203.0.113.7");
  world_.RunFor(15s);
  ASSERT_EQ(a.Members().size(), 2u);
  world_.RunFor(500ms);
  const Millis at = world_.Now();
  int ended = -1;
  a.core->SetTerminateHandler([&](int status) { ended = status; });
  Act(
      a, [](ClientCore& core) { core.Exit(); }, 30s);
  // Three leaves go out at the exit instant. One goes to each of the two peers, and one goes to
  // the server, checked below.
  EXPECT_EQ(TypesSentAt(world_, a.host, at), (std::vector<int>{kLeave, kLeave, kLeave}));
  const auto to_server = SentTo(a.host, {*ParseIpv4(kServerAddress), kServerControlPort});
  EXPECT_EQ(to_server.back().time, at);
  EXPECT_EQ(Control(to_server.back()).Type, TDatagramType::dgLeave);
  EXPECT_EQ(ended, 0);
  EXPECT_FALSE(a.core->Sys().MicOpen);
  // A stored ServerHost shows the settings were saved on exit. The private-only failure case, by
  // contrast, leaves the store untouched.
  EXPECT_TRUE(a.store.Get("Corvane", "ServerHost").has_value());
  // Bob and carol each dropped alice, so each now lists only the other.
  EXPECT_TRUE(b.Members() == std::vector<std::string>{"carol"});
  EXPECT_TRUE(c.Members() == std::vector<std::string>{"bob"});
  for (const SimDatagram& d : world_.Network().Log()) {
    // Nothing leaves alice after the exit instant. That includes any later liveness checks or
    // announcements.
    if (d.from_host == "alice") {
      EXPECT_LE(d.time, at);
    }
  }
}

}  // namespace
}  // namespace corvane
