// Talk, VOX and mute commands sent by a later start, as a desktop shortcut runs it, to a
// client that runs in the simulated world behind a real single-instance socket.
#include "app/remote_control.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdlib>
#include <future>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "platform/instance/single_instance.h"
#include "world/world_fixture.h"

namespace corvane {
namespace {

class RemoteControlTest : public WorldTest {
 protected:
  RemoteControlTest() {
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) old_runtime_ = old;
    setenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path()).constData(), 1);
  }
  ~RemoteControlTest() override {
    if (old_runtime_) {
      setenv("XDG_RUNTIME_DIR", old_runtime_->c_str(), 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
  }

  QString SettingsFile() const { return runtime_.filePath("desk.ini"); }

  // Runs what `corvane --settings desk.ini <command>` runs, in a thread of its own while this
  // thread's loop serves the socket: the exit status, and what it said on stderr.
  std::pair<int, std::string> Send(RemoteCommand command) {
    auto sent = std::async(std::launch::async, [this, command] {
      std::ostringstream errors;
      const int status = SendRemoteCommand(SettingsFile(), command, errors);
      return std::pair(status, errors.str());
    });
    QElapsedTimer clock;
    clock.start();
    while (sent.wait_for(std::chrono::seconds(0)) != std::future_status::ready &&
           clock.elapsed() < 20000) {
      QEventLoop loop;
      QTimer::singleShot(10, &loop, &QEventLoop::quit);
      loop.exec();
    }
    return sent.get();
  }

  // A running client, registered, whose copy serves the remote commands.
  WorldClient& ServedDesk() {
    StartServer();
    WorldClient& desk = AddClient("desk", "203.0.113.5");
    world_.RunFor(2s);
    instance_.emplace(SettingsFile());
    listening_ = instance_->Listen();
    if (listening_) ServeRemoteCommands(*instance_, *desk.core);
    return desk;
  }

  QTemporaryDir runtime_;
  std::optional<std::string> old_runtime_;
  std::optional<SingleInstance> instance_;
  bool listening_ = false;
};

TEST_F(RemoteControlTest, EachCommandWorksTheButtonsAsTheWindowWould) {
  WorldClient& desk = ServedDesk();
  ASSERT_TRUE(listening_);
  ASSERT_EQ(desk.core->Sys().VoxMode, 1);  // voice activation starts on

  // In order: each step's state once the command is carried out and a tick has passed,
  // and whether it clicked (a button that is already where it is asked to be is left alone).
  struct Step {
    RemoteCommand command;
    bool talking, vox, muted, click;
  };
  using enum RemoteCommand;
  const Step steps[] = {
      {kVoxOn, false, true, false, false},        {kVoxOff, false, false, false, true},
      {kVoxOff, false, false, false, false},      {kMuteOn, false, false, true, true},
      {kMuteOn, false, false, true, false},       {kMuteOff, false, false, false, true},
      {kTalkRelease, false, false, false, false}, {kTalkPress, true, false, false, true},
      {kTalkPress, true, false, false, false},    {kTalkToggle, false, false, false, false},
      {kTalkToggle, true, false, false, true},    {kTalkRelease, false, false, false, false},
      {kVoxOn, false, true, false, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(CommandLine(step.command)) + " after " +
                 std::to_string(&step - steps) + " steps");
    desk.sounds.played.clear();
    EXPECT_EQ(Send(step.command), std::pair(0, std::string()));
    world_.RunFor(500ms);  // the talk light goes out on the tick after a release
    EXPECT_EQ(desk.core->Views().leds.Lit("TalkLed"), step.talking);
    EXPECT_EQ(desk.core->Sys().TalkHeld != 0, step.talking);
    EXPECT_EQ(desk.core->Sys().VoxMode == 1, step.vox);
    EXPECT_EQ(desk.core->Views().leds.Lit("VOXLed"), step.vox);
    EXPECT_EQ(desk.core->Views().leds.Lit("MuteLED"), step.muted);
    EXPECT_EQ(desk.sounds.played.size(), step.click ? 1u : 0u);
  }
  EXPECT_EQ(desk.core->Views().status.Text(), "VOX is On");
}

TEST_F(RemoteControlTest, WithNoCopyToTakeItTheCommandFailsWithTheReason) {
  const auto [status, errors] = Send(RemoteCommand::kTalkPress);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(errors, "corvane: no running copy of Corvane uses " + SettingsFile().toStdString() +
                        "; start it first\n");

  // A copy whose client has ended holds the socket until it is gone, but does nothing more.
  WorldClient& desk = ServedDesk();
  ASSERT_TRUE(listening_);
  desk.core->Terminate(0);
  desk.sounds.played.clear();
  EXPECT_EQ(
      Send(RemoteCommand::kVoxOff),
      std::pair(1, std::string("corvane: the running copy of Corvane did not take 'vox off'\n")));
  EXPECT_EQ(desk.core->Sys().VoxMode, 1);
  EXPECT_TRUE(desk.sounds.played.empty());
}

// A command that comes while the client cannot carry it out is refused (the sender then
// fails with the reason), never reported as done: before the start, during a fatal message
// the start shows (its loop serves the socket), and once the client has ended.
TEST_F(RemoteControlTest, ACommandIsRefusedWhileTheVoiceButtonsDoNothing) {
  WorldClient& first = AddClient("desk", "203.0.113.5");
  // Its twin on the same host cannot open the control port the first holds.
  class CommandingNotices : public RecordingNotices {
   public:
    void ShowMessage(std::string_view text) override {
      RecordingNotices::ShowMessage(text);
      during_message = ApplyRemoteCommand(*core, RemoteCommand::kMuteOn);
    }
    ClientCore* core = nullptr;
    std::optional<bool> during_message;
  } notices;
  MemorySettingsStore store;
  RecordingSounds sounds;
  ClientCore twin(first.host, store, {sounds, notices}, {});
  notices.core = &twin;
  EXPECT_FALSE(ApplyRemoteCommand(twin, RemoteCommand::kTalkPress)) << "not started";
  twin.Start();
  ASSERT_EQ(notices.messages, std::vector<std::string>{std::string(kNoServerPortMessage)});
  EXPECT_EQ(notices.during_message, false);
  for (const RemoteCommand command : {RemoteCommand::kTalkToggle, RemoteCommand::kMuteOn}) {
    EXPECT_FALSE(ApplyRemoteCommand(twin, command));
  }
  EXPECT_TRUE(sounds.played.empty());
}

}  // namespace
}  // namespace corvane

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);  // the loop that serves the local socket
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
