#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "app/client_core.h"
#include "platform/runtime/sim_world.h"
#include "platform/store/memory_settings_store.h"
#include "session/fakes.h"

namespace corvane {
namespace {

using std::chrono_literals::operator""s;

// One started client without a server; replies are handed to it directly.
class CoreTest : public testing::Test {
 protected:
  void Start(std::function<void(TSysRecord&)> settings = {}) {
    store_.PutText("Corvane", "ServerHost", "198.51.100.10");
    // Confirming the configuration stores the profile photo in the data folder.
    ClientCoreOptions options;
    options.env = [folder = app_data_.path().toStdString()](const std::string&) {
      return std::optional<std::string>(folder);
    };
    core_ =
        std::make_unique<ClientCore>(host_, store_, ClientCoreServices{sounds_, notices_}, options);
    core_->Start();
    if (settings) settings(core_->Sys());
    world_.RunFor(2s);
  }
  void Reply(std::int32_t number, bool state, std::string_view code) {
    TControlDatagram reply;
    reply.Type = TDatagramType::dgPrivateChannel;
    reply.Entry = {.Number = number, .State = state, .Name = "Room", .Code = code};
    core_->Private().OnReply(reply);
  }

  SimWorld world_{1};
  SimHost& host_ = world_.AddHost("alice", "203.0.113.5");
  MemorySettingsStore store_;
  QTemporaryDir app_data_;
  RecordingSounds sounds_;
  RecordingNotices notices_;
  std::unique_ptr<ClientCore> core_;
};

TEST_F(CoreTest, PrivateReplyMatchesCodesExactlyAndKeysTheRow) {
  const std::string long_phrase(40, 'x');
  Start([&](TSysRecord& sys) {
    sys.ChannelKey001 = "Eabc";
    sys.ChannelEnc001 = long_phrase;
    sys.ChannelKey002 = "eabc";
    sys.ChannelKey003 = "Eabc";
    sys.ChannelEnc003 = long_phrase;  // both slots key the row; the last one wins
  });
  auto& lights = core_->Views().lights;
  auto& table = core_->Channels();

  Reply(200, true, "EABC");  // another case: no slot, but the row follows the reply
  EXPECT_TRUE(table.Row(200).State);
  EXPECT_FALSE(lights.Get(1).lit);

  Reply(201, true, "Eabc");  // slots 1 and 3
  EXPECT_EQ(lights.Get(1), (PrivateLightsModel::Light{true, 201, "Channel: 201"}));
  EXPECT_EQ(lights.Get(3).tag, 201);
  EXPECT_TRUE(table.Row(201).Encrypted);
  EXPECT_EQ(table.Row(201).Key.view(), long_phrase.substr(0, 32));
  EXPECT_FALSE(core_->Timers().PrivChannel01.Enabled());
  EXPECT_TRUE(core_->Timers().PrivChannel02.Enabled());

  Reply(202, false, "eabc");  // lower-case e: plain; State 0 leaves the light dark
  EXPECT_FALSE(table.Row(202).Encrypted);
  EXPECT_EQ(lights.Get(2), (PrivateLightsModel::Light{false, 202, "Channel: 202"}));

  Reply(1000, true, "Eabc");  // outside the table: nothing
  EXPECT_EQ(lights.Get(1).tag, 201);
}

// A reply for the current channel keys the cipher from the row but leaves the mode; the
// reset after the configuration dialog keys it again and follows the row's mode. A plain
// row stays under the default pass phrase, whatever phrase its slot holds.
TEST_F(CoreTest, AReplyForTheCurrentChannelRekeysTheCipherButNotTheMode) {
  struct Case {
    const char* code;
    std::string_view keyed_by;
    bool enciphered;
  };
  for (const Case& c : {Case{"E1", "phrase", true}, Case{"P1", kDefaultPassPhrase, false}}) {
    SCOPED_TRACE(c.code);
    Start([&](TSysRecord& sys) {
      sys.ChannelKey001 = c.code;
      sys.ChannelEnc001 = "phrase";
    });
    ASSERT_EQ(core_->Channels().Current, 1);
    TLbDES expected;
    expected.SetKeyFromPhrase(c.keyed_by);
    Reply(1, true, c.code);
    EXPECT_EQ(core_->Audio().LbDES.GetKey(), expected.GetKey());
    EXPECT_FALSE(core_->Channels().EncryptedMode);
    core_->ConfigConfirmed();
    EXPECT_EQ(core_->Channels().EncryptedMode, c.enciphered);
    EXPECT_EQ(core_->Audio().LbDES.GetKey(), expected.GetKey());
    core_.reset();  // frees its ports for the next case
  }
}

TEST_F(CoreTest, TenUnansweredRequestsPerSlotThenSilence) {
  Start([](TSysRecord& sys) { sys.ChannelKey002 = "NOPE"; });
  world_.RunFor(20s);
  EXPECT_EQ(core_->Private().RequestCount(2), 10);
  EXPECT_FALSE(core_->Timers().PrivChannel02.Enabled());
}

TEST_F(CoreTest, StatusMessageStaysFreshForAFullTenSecondsAfterTheLastOne) {
  Start();
  core_->ShowStatus("VOX is Off");
  world_.RunFor(9s);
  core_->ShowStatus("VOX is On");
  world_.RunFor(std::chrono::milliseconds(9900));
  EXPECT_TRUE(core_->Views().status.Fresh());
  EXPECT_EQ(core_->Views().status.Text(), "VOX is On");
  world_.RunFor(std::chrono::milliseconds(200));
  EXPECT_FALSE(core_->Views().status.Fresh());
}

TEST_F(CoreTest, StartUpPutsTheClientOnChannelOneWithTheMicrophoneOpen) {
  Start();
  EXPECT_EQ(core_->Channels().Current, 1);
  EXPECT_EQ(core_->Views().channel.NumberText(), "  1");
  EXPECT_TRUE(core_->Views().channel.Enabled());
  EXPECT_TRUE(core_->Views().leds.Lit("VOXLed"));
  EXPECT_EQ(core_->Sys().LanAddress, "203.0.113.5");
  EXPECT_EQ(sounds_.played, std::vector<int>{static_cast<int>(TSound::Click)});
  core_->SetMicrophone(false);
  EXPECT_FALSE(core_->Views().channel.Enabled());
}

TEST_F(CoreTest, TheEventLogKeepsRowsOnlyWhileVisible) {
  Start();
  TControlDatagram announce;
  announce.ClientID = "123412341234";
  announce.UserName = "bob";
  announce.PublicAddress = "198.51.100.20";
  announce.PeerPort = 5000;
  core_->Peering().HandleAnnouncement(announce);
  core_->Peering().SendAliveToAll();
  EXPECT_TRUE(core_->Views().log.Rows().empty());
  core_->SetEventLogVisible(true);
  core_->Peering().SendAliveToAll();
  ASSERT_EQ(core_->Views().log.Rows().size(), 1u);
  EXPECT_EQ(core_->Views().log.Rows()[0].client, "bob");
}

TEST_F(CoreTest, ClosingTheFirewallWarningStoresWhetherToShowItAgain) {
  Start();
  for (const bool ticked : {true, false}) {
    core_->CloseFirewallMessage(ticked);
    EXPECT_EQ(store_.Get("Corvane", "FirewallMsg"),
              std::optional<StoredValue>(std::string(ticked ? "0" : "1")));
  }
}

}  // namespace
}  // namespace corvane
