// The desktop windows over clients in the simulated world: what a click, a key and the
// session's own events do to the windows and, through them, to the session.
#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "features/fingerprint.h"
#include "features/profile_window.h"
#include "features/text_chat_window.h"
#include "session/firewall_warning.h"
#include "shell/desktop_notices.h"
#include "shell/desktop_shell.h"
#include "shell/led_number_widget.h"
#include "shell/led_widget.h"
#include "shell/log_window.h"
#include "shell/main_window.h"
#include "shell/member_list_view.h"
#include "shell/wrong_version_notice.h"
#include "world/world_fixture.h"

namespace corvane {
namespace {

// Fixture over the simulated world that opens desktop windows on running clients and reaches their
// controls by object name.
class WindowTest : public WorldTest {
 protected:
  // Destroys every shell first, while the clients' cores, the notices and the flag source they
  // were built on still exist.
  ~WindowTest() override { shells_.clear(); }

  // The windows of a client that is already running.
  DesktopShell& Windows(WorldClient& client, bool tray = false) {
    // Each call makes a new shell over the same core, so a test may open several sets of windows
    // on one client; tray chooses whether minimising hides to the tray.
    shells_.push_back(std::make_unique<DesktopShell>(*client.core, notices_, tray, &no_flags_));
    // The core was already running before this shell existed, so the shell is told so explicitly.
    shells_.back()->CoreStarted();
    return *shells_.back();
  }
  template <class W = QWidget>
  static W* Control(DesktopShell& shell, std::string_view name) {
    // The cast yields null both for a missing name and for a control of another type, and either
    // is reported with the name.
    W* control = dynamic_cast<W*>(shell.Main().Control(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
  }
  static void Click(DesktopShell& shell, std::string_view name,
                    Qt::MouseButton button = Qt::LeftButton) {
    // QTest clicks the centre of the control, with the left button unless told otherwise.
    QTest::mouseClick(Control(shell, name), button);
  }
  static QString StatusText(DesktopShell& shell) {
    return Control<QLabel>(shell, "MsgLabel")->text();
  }
  static bool StatusLime(DesktopShell& shell) {
    // A lime status is recognised by the colour in the label's style sheet, not by its pixels.
    return Control<QLabel>(shell, "MsgLabel")->styleSheet().contains("#00ff00");
  }
  static int LogRows(DesktopShell& shell) {
    // Counts the rows of the table model shown in the log window, not those of the session's log.
    return shell.Log().findChild<QTableView*>()->model()->rowCount();
  }
  static QString LogCell(DesktopShell& shell, int row, int column) {
    const QAbstractItemModel* model = shell.Log().findChild<QTableView*>()->model();
    return model->data(model->index(row, column)).toString();
  }

  // No flag server here: every flag comes back empty.
  class NoFlags : public FlagSource {
   public:
    void FetchFlagImage(std::string_view, Done done) override {
      // The empty image arrives later from the event loop, after FetchFlagImage has returned,
      // never during the call.
      QTimer::singleShot(0, [done] { done(QImage()); });
    }
  };

  template <class W>
  static std::vector<W*> Shown() {
    std::vector<W*> found;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* window = dynamic_cast<W*>(widget); window != nullptr && window->isVisible()) {
        found.push_back(window);
      }
    }
    return found;
  }

  // Declared before shells_, so these are destroyed after every shell that refers to them.
  NoFlags no_flags_;
  DesktopNotices notices_;
  std::vector<std::unique_ptr<DesktopShell>> shells_;
};

// Alice selects bob, her only member, then opens a text chat and asks for his profile. The chat
// line must reach bob's history and alice's memo, and the profile must show bob's stored first
// name.
TEST_F(WindowTest, TextChatAndProfileButtonsActOnTheSelectedPeer) {
  StartServer();
  WorldClient& a = AddClient("alice", "203.0.113.5");
  DesktopShell& w = Windows(a);
  WorldClient& b = AddClient("bob", "203.0.113.6", nullptr, [](MemorySettingsStore& store) {
    SetText(store, "FirstName", "Robert");
  });
  // Enough simulated time for alice's member list to hold bob, which the next line requires.
  world_.RunFor(25s);
  ASSERT_EQ(a.Members(), std::vector<std::string>{"bob"});
  // Selects bob as row 0 of the session's member view; the buttons below act on that selection.
  a.core->Views().members.SetSelected(0);

  Click(w, "BtnTextChat");
  const auto chats = Shown<TF_TextChat>();
  ASSERT_EQ(chats.size(), 1u);
  EXPECT_EQ(chats[0]->windowTitle(), QStringLiteral("bob"));
  QTest::keyClicks(chats[0]->Edit(), QStringLiteral("hello bob"));
  // Return sends the typed line to bob.
  QTest::keyClick(chats[0]->Edit(), Qt::Key_Return);
  world_.RunFor(200ms);
  // Checked at bob's end, through the chat attached to his first peer.
  EXPECT_EQ(TextChat::ChatOf(b.core->Peers().At(0))->History().back(), "alice: hello bob");
  EXPECT_TRUE(chats[0]->Memo()->toPlainText().endsWith(QStringLiteral("alice: hello bob")));

  Click(w, "BtnProfile");
  world_.RunFor(500ms);
  EXPECT_EQ(StatusText(w), "Profile Received");
  const auto profiles = Shown<TF_Profile>();
  ASSERT_EQ(profiles.size(), 1u);
  EXPECT_EQ(profiles[0]->Field("edFirstName")->text(), QStringLiteral("Robert"));
  // Closing through the window's own button must hide it, so no profile window remains shown.
  QTest::mouseClick(profiles[0]->CloseButton(), Qt::LeftButton);
  EXPECT_TRUE(Shown<TF_Profile>().empty());
}

// VOX starts lit. Each click toggles it, reports the new state in the status line and plays sound
// 0.
TEST_F(WindowTest, VoxClicksReportTheirStateAndClick) {
  WorldClient& a = AddClient("alice", "203.0.113.5");
  world_.RunFor(2s);
  DesktopShell& w = Windows(a);
  EXPECT_TRUE(Control<LedWidget>(w, "VOXLed")->Lit());  // voice activation starts on
  // Sounds from start-up are cleared, so only the two clicks are counted.
  a.sounds.played.clear();
  Click(w, "BtnVOX");
  EXPECT_EQ(StatusText(w), "VOX is Off");
  EXPECT_FALSE(Control<LedWidget>(w, "VOXLed")->Lit());
  Click(w, "BtnVOX");
  EXPECT_EQ(StatusText(w), "VOX is On");
  EXPECT_TRUE(StatusLime(w));
  EXPECT_EQ(a.sounds.played, (std::vector<int>{0, 0}));
}

// With PlaySounds false, bob joining and leaving plays nothing, while the VOX, mute and talk keys
// still play sound 0.
TEST_F(WindowTest, WithoutConnectionSoundsPeersComeAndGoSilentlyButKeysClick) {
  StartServer();
  WorldClient& a = AddClient("alice", "203.0.113.5", nullptr,
                             [](MemorySettingsStore& s) { SetFlag(s, "PlaySounds", false); });
  world_.RunFor(2s);
  DesktopShell& w = Windows(a);
  a.sounds.played.clear();  // the start-up channel switch clicks
  WorldClient& b = AddClient("bob", "203.0.113.6");
  world_.RunFor(25s);
  ASSERT_EQ(Control<QListWidget>(w, "ListBox1")->count(), 1);
  b.core->Exit();
  // Two seconds for bob's leaving to empty alice's list.
  world_.RunFor(2s);
  EXPECT_EQ(Control<QListWidget>(w, "ListBox1")->count(), 0);
  EXPECT_TRUE(a.sounds.played.empty());
  for (const char* key : {"BtnVOX", "BtnMute"}) Click(w, key);
  QTest::mousePress(Control(w, "BtnTalk"), Qt::RightButton);  // any mouse button talks
  EXPECT_TRUE(Control<LedWidget>(w, "TalkLed")->Lit());
  QTest::mouseRelease(Control(w, "BtnTalk"), Qt::RightButton);
  // Three sounds for the three keys, with the talk press and release giving one between them.
  EXPECT_EQ(a.sounds.played, (std::vector<int>{0, 0, 0}));
}

// The mark at the right end of a member line is drawn in the colour of its path, and the
// tooltip says which path and since when.
TEST_F(WindowTest, MemberLinesMarkThePathAndTheTooltipSaysSinceWhen) {
  StartServer();
  WorldClient& a = AddClient("alice", "203.0.113.5");
  DesktopShell& w = Windows(a);
  auto* list = Control<MemberListView>(w, "ListBox1");
  // The tooltip's time becomes the raw millisecond count, so the expected text can be built from
  // PathMark::since.
  list->SetClock([](Millis since) { return QString::number(since.count()); });
  list->resize(200, 120);
  WorldClient& b = AddClient("bob", "203.0.113.6");
  // Searches the rightmost 21 pixel columns of the first line, top to bottom, for any pixel the
  // colour test accepts.
  const auto mark_has = [&](std::function<bool(QColor)> colour) {
    const QRect line = list->visualItemRect(list->item(0));
    const QImage image = list->viewport()->grab().toImage();
    for (int x = line.right() - 20; x <= line.right(); ++x) {
      for (int y = line.top(); y <= line.bottom(); ++y) {
        if (colour(image.pixelColor(x, y))) return true;
      }
    }
    return false;
  };
  // Loose colour bands so styling and antialiasing do not matter: green needs green above 170 and
  // red below 120; yellow needs red above 200, green above 170 and blue below 90.
  const auto green = [](QColor c) { return c.green() > 170 && c.red() < 120; };
  const auto yellow = [](QColor c) { return c.red() > 200 && c.green() > 170 && c.blue() < 90; };

  // Time for alice's path to bob to settle as Direct.
  world_.RunFor(45s);
  ASSERT_EQ(list->count(), 1);
  const PathMark direct = a.core->Views().members.Path(0);
  ASSERT_EQ(direct.state, PathState::Direct);
  EXPECT_TRUE(
      list->ToolTipFor(0).contains(QStringLiteral("Direct since %1: ").arg(direct.since.count())))
      << list->ToolTipFor(0).toStdString();
  EXPECT_TRUE(mark_has(green));
  EXPECT_FALSE(mark_has(yellow));

  // Nothing from bob reaches alice any more, while the server still announces him.
  world_.Network().SetLink(b.host, a.host, {.loss = 1});
  // After 40 s with nothing arriving from bob, the path must read OneWay and the mark turns from
  // green to yellow.
  world_.RunFor(40s);
  const PathMark one_way = a.core->Views().members.Path(0);
  ASSERT_EQ(one_way.state, PathState::OneWay);
  EXPECT_TRUE(
      list->ToolTipFor(0).contains(QStringLiteral("One way since %1: ").arg(one_way.since.count())))
      << list->ToolTipFor(0).toStdString();
  EXPECT_TRUE(mark_has(yellow));
  EXPECT_FALSE(mark_has(green));
}

// Each message restarts its own ten seconds. The second click at 9 s keeps the status lime 18.9 s
// after the first message, and it is cleared by 19.1 s, just past ten seconds after the second.
TEST_F(WindowTest, StatusStaysLimeForAFullTenSecondsAfterEachMessage) {
  WorldClient& a = AddClient("alice", "203.0.113.5");
  world_.RunFor(2s);
  DesktopShell& w = Windows(a);
  Click(w, "BtnProfile");  // nothing selected
  EXPECT_EQ(StatusText(w), "Please Select Online User First.");
  world_.RunFor(9s);
  EXPECT_TRUE(StatusLime(w));
  Click(w, "BtnTextChat");  // 9 s after the first message
  world_.RunFor(9900ms);
  EXPECT_TRUE(StatusLime(w));
  EXPECT_EQ(StatusText(w), "Please Select Online User First.");
  world_.RunFor(200ms);
  EXPECT_FALSE(StatusLime(w));
  EXPECT_TRUE(StatusText(w).isEmpty());
}

// The P123 code gives a private channel on light PVC1. Clicking the dark PVC2 changes nothing.
// Clicking PVC1 switches to its channel, and clicking it again while current neither switches nor
// plays a sound.
TEST_F(WindowTest, PrivateLightsThatAreDarkOrCurrentDoNothing) {
  ServerConfig config;
  config.private_codes["P123"] = {.number = 123, .name = "Club", .state = true};
  StartServer(config);
  WorldClient& a = AddClient("alice", "203.0.113.5", nullptr,
                             [](MemorySettingsStore& s) { SetText(s, "ChannelKey001", "P123"); });
  world_.RunFor(5s);
  DesktopShell& w = Windows(a);
  a.sounds.played.clear();
  Click(w, "PVC2");  // dark
  world_.RunFor(1s);
  EXPECT_EQ(a.core->Channels().Current, 1);
  ASSERT_TRUE(Control<LedWidget>(w, "PVC1")->Lit()) << "the server opens the code's channel";
  // The expected channel is the tag of light 1 in the session's lights view.
  const int channel = a.core->Views().lights.Get(1).tag;
  Click(w, "PVC1");
  world_.RunFor(2s);
  EXPECT_EQ(a.core->Channels().Current, channel);
  // Trimmed before parsing because the display text may carry spaces.
  EXPECT_EQ(Control<LedNumberWidget>(w, "LMDLEDLabel1")->Text().trimmed().toInt(), channel);
  const auto sounds = a.sounds.played.size();
  Click(w, "PVC1");  // now the current channel's light
  world_.RunFor(2s);
  EXPECT_EQ(a.core->Channels().Current, channel);
  EXPECT_EQ(a.sounds.played.size(), sounds);  // no channel switch, no click
}

// E123 has a stored phrase, so its channel shows the lock and the phrase's fingerprint. P124 hides
// both. A second shell opened while on 123 shows the fingerprint straight away.
TEST_F(WindowTest, TheLockCarriesTheKeyFingerprintOnlyOnAnEncipheredChannel) {
  ServerConfig config;
  config.private_codes["E123"] = {.number = 123, .name = "Sealed", .state = true};
  config.private_codes["P124"] = {.number = 124, .name = "Open", .state = true};
  StartServer(config);
  WorldClient& a = AddClient("alice", "203.0.113.5", nullptr, [](MemorySettingsStore& s) {
    SetText(s, "ChannelKey001", "E123");
    SetText(s, "ChannelEnc001", "our phrase");
    SetText(s, "ChannelKey002", "P124");
  });
  world_.RunFor(5s);
  DesktopShell& w = Windows(a);
  auto* lock = Control<QLabel>(w, "ImgLock");
  auto* print = Control<QLabel>(w, "LB_KeyFingerprint");
  // Lock and label go together: an empty fingerprint hides both and leaves the lock's tooltip at
  // its plain text.
  const auto expect_shown = [&](const QString& fingerprint) {
    EXPECT_EQ(print->text(), fingerprint);
    EXPECT_EQ(print->isHidden(), fingerprint.isEmpty());
    EXPECT_EQ(lock->isHidden(), fingerprint.isEmpty());
    EXPECT_EQ(lock->toolTip(), fingerprint.isEmpty() ? QStringLiteral("This channel is enciphered")
                                                     : "Key fingerprint: " + fingerprint);
  };
  // Nothing is shown before a private channel is joined.
  expect_shown({});
  const QString ours = QString::fromStdString(PhraseFingerprint("our phrase"));
  Click(w, "PVC1");
  world_.RunFor(2s);
  ASSERT_EQ(a.core->Channels().Current, 123);
  expect_shown(ours);
  Click(w, "PVC2");
  world_.RunFor(2s);
  ASSERT_EQ(a.core->Channels().Current, 124);
  expect_shown({});
  // Windows opened on an enciphered channel show its fingerprint at once.
  Click(w, "PVC1");
  world_.RunFor(2s);
  expect_shown(ours);
  // A second shell on the same client, opened while channel 123 is current.
  EXPECT_EQ(Control<QLabel>(Windows(a), "LB_KeyFingerprint")->text(), ours);
}

// Only Alt+L opens the log, with or without Shift and whichever control has focus; plain L, Ctrl+L
// and Ctrl+Alt+L do not.
TEST_F(WindowTest, AltLShowsTheLogAndOtherKeysDoNot) {
  WorldClient& a = AddClient("alice", "203.0.113.5");
  world_.RunFor(2s);
  DesktopShell& w = Windows(a);
  w.Main().show();
  for (const auto modifiers :
       {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ControlModifier),
        Qt::KeyboardModifiers(Qt::ControlModifier | Qt::AltModifier)}) {
    QTest::keyClick(Control(w, "ListBox1"), Qt::Key_L, modifiers);
    EXPECT_FALSE(w.Log().isVisible());
  }
  QTest::keyClick(Control(w, "ListBox1"), Qt::Key_L, Qt::AltModifier | Qt::ShiftModifier);
  EXPECT_TRUE(w.Log().isVisible());
  EXPECT_TRUE(a.core->Views().log.Visible());
  // Closing the window is passed on to the session's log view, which then reads not visible.
  w.Log().close();
  EXPECT_FALSE(a.core->Views().log.Visible());
  QTest::keyClick(Control(w, "BtnTalk"), Qt::Key_L, Qt::AltModifier);
  EXPECT_TRUE(w.Log().isVisible());
}

TEST_F(WindowTest, MuteLeavesTheChannelNumberLit) {
  WorldClient& a = AddClient("alice", "203.0.113.5");
  world_.RunFor(2s);
  DesktopShell& w = Windows(a);
  auto* number = Control<LedNumberWidget>(w, "LMDLEDLabel1");
  // The channel number starts lit, and muting must not dim it.
  EXPECT_TRUE(number->Lit());
  Click(w, "BtnMute");
  EXPECT_TRUE(Control<LedWidget>(w, "MuteLED")->Lit());
  EXPECT_TRUE(number->Lit());
}

// Alice and bob share one NAT at 203.0.113.50. No rows are made while the log is hidden. Once it
// is shown, each alive datagram alice sends gives one SEND ACK row naming bob at the NAT's public
// address.
TEST_F(WindowTest, LogRowsOnlyWhileVisibleNewestFirstWithThePublicAddress) {
  StartServer();
  SimNat& home = world_.AddNat("203.0.113.50");
  WorldClient& a = AddClient("alice", "192.168.1.10", &home);
  AddClient("bob", "192.168.1.11", &home);
  world_.RunFor(25s);
  DesktopShell& w = Windows(a);
  ASSERT_EQ(Control<QListWidget>(w, "ListBox1")->count(), 1);
  world_.RunFor(10s);
  EXPECT_EQ(LogRows(w), 0);  // hidden: no trace

  w.Main().show();
  QTest::keyClick(&w.Main(), Qt::Key_L, Qt::AltModifier);
  // Alive datagrams from alice's peer port are counted over the same ten seconds, to match the
  // SEND ACK rows.
  const auto sent_before = Sent(a.host, PeerPortOf(a), TDatagramType::dgAlive).size();
  world_.RunFor(10s);
  const auto sent = Sent(a.host, PeerPortOf(a), TDatagramType::dgAlive).size() - sent_before;
  ASSERT_GT(sent, 0u);
  int send_rows = 0;
  for (int row = 0; row < LogRows(w); ++row) {
    if (LogCell(w, row, 1) == "SEND ACK") ++send_rows;
    EXPECT_EQ(LogCell(w, row, 2), "bob");
    EXPECT_EQ(LogCell(w, row, 3), "203.0.113.50");  // bob was reached on his LAN address
  }
  EXPECT_EQ(send_rows, static_cast<int>(sent));
  // Newest first: the times (virtual milliseconds here) never rise down the table.
  for (int row = 1; row < LogRows(w); ++row) {
    EXPECT_GE(LogCell(w, row - 1, 0).toLongLong(), LogCell(w, row, 0).toLongLong());
  }
}

// Closing the wrong-version notice ends the client without saving the changed user name and
// without sending a leave to the control port.
TEST_F(WindowTest, ClosingTheWrongVersionNoticeEndsWithoutSaving) {
  WorldClient& a = AddClient("alice", "203.0.113.5");
  world_.RunFor(2s);
  DesktopShell& w = Windows(a);
  const int sessions = a.store.sessions();
  a.core->Sys().UserName = "changed";
  w.WrongVersion().ShowNotice();
  w.WrongVersion().close();
  world_.RunFor(1s);
  EXPECT_TRUE(a.core->Terminated());
  EXPECT_EQ(a.store.sessions(), sessions);  // the store was not even opened
  EXPECT_EQ(a.store.ReadString("Corvane", "UserName", ""), "alice");
  EXPECT_TRUE(Sent(a.host, kClientControlPort, TDatagramType::dgLeave).empty());
}

// The exit button sends leaves to the peer port and exactly one to the control port, ends with
// status 0, and stores the window position as Left and Top.
TEST_F(WindowTest, ExitSaysGoodbyeLogsOffAndStoresThePosition) {
  StartServer();
  WorldClient& a = AddClient("alice", "203.0.113.5");
  AddClient("bob", "203.0.113.6");
  world_.RunFor(25s);
  DesktopShell& w = Windows(a);
  w.Main().move(123, 45);
  Click(w, "LMDMMButton1");
  world_.RunFor(1s);
  EXPECT_TRUE(a.core->Terminated());
  EXPECT_EQ(a.core->ExitStatus(), 0);
  EXPECT_FALSE(Sent(a.host, PeerPortOf(a), TDatagramType::dgLeave).empty());
  EXPECT_EQ(Sent(a.host, kClientControlPort, TDatagramType::dgLeave).size(), 1u);
  EXPECT_EQ(a.store.ReadInteger("Corvane", "Left", 0), 123);
  EXPECT_EQ(a.store.ReadInteger("Corvane", "Top", 0), 45);
}

// With a tray the minimise button hides the main window; without one it minimises the window,
// which still counts as visible.
TEST_F(WindowTest, MinimizeHidesToTheTrayOnlyWhereThereIsOne) {
  WorldClient& a = AddClient("alice", "203.0.113.5");
  world_.RunFor(2s);
  for (const bool tray : {true, false}) {
    DesktopShell& w = Windows(a, tray);
    w.Main().show();
    Click(w, "LMDMMButton2");
    EXPECT_EQ(w.Main().isVisible(), !tray);
    EXPECT_EQ(w.Main().isMinimized(), !tray);
  }
}

// Ticking the box stores FirewallMsg as false and clearing it stores true, once the warning
// closes.
TEST_F(WindowTest, FirewallWarningStoresTheCheckBoxWhenClosed) {
  WorldClient& a = AddClient("alice", "203.0.113.5");
  world_.RunFor(2s);
  DesktopShell& w = Windows(a);
  for (const bool tick : {true, false}) {
    w.Firewall().show();
    w.Firewall().findChild<QCheckBox*>()->setChecked(tick);
    w.Firewall().close();
    EXPECT_EQ(a.store.ReadBool("Corvane", "FirewallMsg", true), !tick);
  }
}

}  // namespace
}  // namespace corvane
