// Private channel requests and replies over the network.
#include "features/fingerprint.h"
#include "world/world_fixture.h"

namespace corvane {
namespace {

TEST_F(WorldTest, ACodeLongerThanTenCharactersNeverLights) {
  ServerConfig config;
  config.private_codes["ABCDEFGHIJ"] = {.number = 104, .name = "Long", .state = true};
  StartServer(config);
  WorldClient& a = AddClient("alice", "203.0.113.5", nullptr, [](MemorySettingsStore& store) {
    SetText(store, "ChannelKey001", "ABCDEFGHIJK");
  });
  world_.RunFor(20s);
  const auto requests = Sent(a.host, kClientControlPort, TDatagramType::dgPrivateChannel);
  ASSERT_EQ(requests.size(), 10u);
  EXPECT_EQ(Control(requests[0]).Entry.Code, "ABCDEFGHIJ");
  EXPECT_FALSE(a.core->Views().lights.Get(1).lit);
  EXPECT_TRUE(a.core->Channels().Row(104).State);  // the row still follows the reply
  EXPECT_EQ(a.core->Channels().Row(104).Name, "Long");
}

TEST_F(WorldTest, TwoSlotsWithOneCodeBothLightAndConfigResetsThem) {
  ServerConfig config;
  config.private_codes["P102"] = {.number = 102, .name = "Private 102", .state = true};
  StartServer(config);
  WorldClient& a = AddClient("alice", "203.0.113.5", nullptr, [](MemorySettingsStore& store) {
    SetText(store, "ChannelKey001", "P102");
    SetText(store, "ChannelKey003", "P102");
  });
  world_.RunFor(5s);
  EXPECT_EQ(a.core->Views().lights.Get(1).tag, 102);
  EXPECT_EQ(a.core->Views().lights.Get(3).tag, 102);
  EXPECT_TRUE(a.core->Views().lights.Get(3).lit);
  EXPECT_EQ(Sent(a.host, kClientControlPort, TDatagramType::dgPrivateChannel).size(), 2u);

  Act(a, [](ClientCore& core) { core.ConfigConfirmed(); });
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(a.core->Views().lights.Get(k),
              (PrivateLightsModel::Light{.lit = false, .tag = 0, .hint = "Private Channel"}));
  }
  EXPECT_FALSE(a.core->Channels().Row(102).State);
  world_.RunFor(5s);
  EXPECT_TRUE(a.core->Views().lights.Get(1).lit);
  EXPECT_TRUE(a.core->Channels().Row(102).State);
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

// The first private request goes out in the same second as the start-up step, which fills
// the channel table afresh: an answer that arrived before that must still open its row.
TEST_F(WorldTest, AnAnswerThatArrivesBeforeStartUpStillOpensItsChannel) {
  ServerConfig config;
  config.private_codes["P102"] = {.number = 102, .name = "Private 102", .state = true};
  StartServer(config);
  WorldClient& a = AddClient("alice", "203.0.113.5", nullptr, [](MemorySettingsStore& store) {
    SetText(store, "ChannelKey001", "P102");
  });
  // On a fast link the answer comes in before the start-up step has run; here the step
  // runs half a second after the first request.
  a.core->Timers().Startup.SetInterval(1500ms);
  world_.RunFor(3s);
  ASSERT_TRUE(a.core->Views().lights.Get(1).lit);
  EXPECT_TRUE(a.core->Channels().Row(102).State);
  EXPECT_EQ(a.core->Channels().Row(102).Name, "Private 102");
  Act(a, [](ClientCore& core) { core.ClickPrivateLight(1); });
  EXPECT_EQ(a.core->Channels().Current, 102);
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

// Members who typed one phrase see one fingerprint beside the lock; another phrase shows
// another, and a plain channel shows none.
TEST_F(WorldTest, TheLockShowsTheFingerprintOfTheKeyInUse) {
  ServerConfig config;
  config.private_codes["E1234"] = {.number = 103, .name = "Secret", .state = true};
  config.private_codes["P1234"] = {.number = 104, .name = "Plain", .state = true};
  StartServer(config);
  const auto member = [](std::string code, std::string phrase) {
    return [code, phrase](MemorySettingsStore& store) {
      SetFlag(store, "PrivateOnly", true);
      SetText(store, "ChannelKey001", code);
      SetText(store, "ChannelEnc001", phrase);
    };
  };
  WorldClient& a = AddClient("alice", "203.0.113.5", nullptr, member("E1234", "same phrase"));
  WorldClient& b = AddClient("bob", "203.0.113.6", nullptr, member("E1234", "same phrase"));
  WorldClient& c = AddClient("carol", "203.0.113.7", nullptr, member("E1234", "Same phrase"));
  WorldClient& d = AddClient("dave", "203.0.113.8", nullptr, member("P1234", "same phrase"));
  world_.RunFor(3s);
  ASSERT_EQ(a.core->Channels().Current, 103);
  ASSERT_EQ(d.core->Channels().Current, 104);
  const std::string shown = a.core->Views().channel.Fingerprint();
  EXPECT_EQ(shown, PhraseFingerprint("same phrase"));
  EXPECT_EQ(b.core->Views().channel.Fingerprint(), shown);
  EXPECT_NE(c.core->Views().channel.Fingerprint(), shown);
  EXPECT_FALSE(c.core->Views().channel.Fingerprint().empty());
  EXPECT_FALSE(d.core->Views().channel.Locked());
  EXPECT_EQ(d.core->Views().channel.Fingerprint(), "");
}

}  // namespace
}  // namespace corvane
