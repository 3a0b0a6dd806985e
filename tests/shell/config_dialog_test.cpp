// The configuration dialog over a client in the simulated world: what its fields take, how
// the photo box loads and stores, and what Ok and Cancel do to the settings, the main window
// and the session.
#include <gmock/gmock.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <set>

#include "features/fingerprint.h"
#include "features/lb_des.h"
#include "platform/jpeg/jpeg_decoder.h"
#include "platform/jpeg/jpeg_encoder.h"
#include "shell/config_dialog.h"
#include "shell/desktop_notices.h"
#include "shell/desktop_shell.h"
#include "shell/flag_source.h"
#include "shell/main_window.h"
#include "shell/profile_photo.h"
#include "shell/tray_icon.h"
#include "world/world_fixture.h"

namespace corvane {
namespace {

// Flags that come when the test hands them over.
class HeldFlags : public FlagSource {
 public:
  // Keeps each request's country with its callback and answers none of them, so a test decides
  // when, and in what order, a flag arrives by calling the stored Done itself.
  void FetchFlagImage(std::string_view country, Done done) override {
    asked.emplace_back(country, std::move(done));
  }
  std::vector<std::pair<std::string, Done>> asked;
};

class ConfigTest : public WorldTest {
 protected:
  // The server starts before any test body runs, so every client a test adds finds it.
  ConfigTest() { StartServer(); }
  // Each shell refers to its client's core, to notices_ and to flags_; clearing the shells here
  // drops them before any of those.
  ~ConfigTest() override { shells_.clear(); }

  // Builds a shell over the client's core and keeps it for the whole test. The message box and the
  // picture chooser are replaced with hooks, so every message text lands in messages_ and Load
  // gets whatever path picture_ holds at the time.
  DesktopShell& Windows(WorldClient& client, bool tray = false) {
    shells_.push_back(std::make_unique<DesktopShell>(*client.core, notices_, tray, &flags_));
    shells_.back()->CoreStarted();
    TF_Config& dialog = shells_.back()->Config();
    dialog.SetMessageBox([this](const QString& text) { messages_.push_back(text); });
    dialog.SetPictureChooser([this] { return picture_; });
    return *shells_.back();
  }
  template <class W = QWidget>
  static W* Field(DesktopShell& shell, std::string_view name) {
    // A missing name or a control of another type records a failure that carries the name and
    // returns null.
    W* control = dynamic_cast<W*>(shell.Config().Control(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
  }
  // Clears the field, then types through Qt Test key by key, so the field gets key events as it
  // would from a user and its per-key handling runs on each one.
  static void Type(DesktopShell& shell, std::string_view name, const QString& text) {
    auto* field = Field<QLineEdit>(shell, name);
    field->clear();
    QTest::keyClicks(field, text);
  }
  static void Press(DesktopShell& shell, std::string_view name) {
    QTest::mouseClick(shell.Config().Control(name), Qt::LeftButton);
  }
  // Goes through the main window's config button, so the dialog is filled the way a user opening
  // it would see it.
  static void Open(DesktopShell& shell) {
    QTest::mouseClick(shell.Main().Control("BtnConfig"), Qt::LeftButton);
    ASSERT_TRUE(shell.Config().isVisible());
  }
  // CVProfile.Img in the client's data folder, the file name the photo-box start-up test also
  // writes to.
  static QString PhotoFile(WorldClient& client) {
    return client.app_data.filePath(QStringLiteral("CVProfile.Img"));
  }
  // A file of exactly `size` bytes that holds a JPEG picture of 64 x 48 (zeros after its end).
  QString JpegFile(qint64 size) {
    QImage image(64, 48, QImage::Format_RGB888);
    image.fill(Qt::darkCyan);
    const std::vector<std::uint8_t> jpeg = EncodeJpeg(image);
    QByteArray data(reinterpret_cast<const char*>(jpeg.data()),
                    static_cast<qsizetype>(jpeg.size()));
    // The zero padding makes the byte count exact, so 20000 and 20001 fall on either side of the
    // dialog's limit while the picture decodes the same.
    data.append(size - data.size(), '\0');
    // The size in the file name keeps the files from separate calls apart.
    return Write(QStringLiteral("photo-%1.jpg").arg(size), data);
  }
  QString Write(const QString& name, const QByteArray& data) {
    const QString path = files_.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(data) == data.size());
    return path;
  }

  HeldFlags flags_;
  DesktopNotices notices_;
  QTemporaryDir files_;
  QString picture_;  // what the picture-file dialog answers
  // Each text the dialog's message box would have shown, in order.
  std::vector<QString> messages_;
  std::vector<std::unique_ptr<DesktopShell>> shells_;
};

// Ok copies the fields into Sys. The alias and the caption keep their spaces, while the names,
// codes and key are trimmed and the codes are upper-cased. The radio channel "12x" is not a number
// and becomes 0.
TEST_F(ConfigTest, OkKeepsTheAliasAsTypedAndTrimsNamesCodesAndKeys) {
  WorldClient& a = AddClient("alice", "203.0.113.5");
  world_.RunFor(2s);
  DesktopShell& w = Windows(a);
  Open(w);
  Type(w, "edAlies", "bob  ");
  Type(w, "edFirstName", "  Ann  ");
  Type(w, "edLastName", " Lee ");
  Type(w, "edCaption", " on air ");
  Type(w, "PrivChannelKey01", "e12  ");  // begins with E: its key field takes text
  Type(w, "PrivChannelEnc01", "  my key ");
  Type(w, "PrivChannelKey02", " pq ");
  Field<QLineEdit>(w, "RadioChannel")->setText("12x");
  Field<QCheckBox>(w, "CB_ShowHints")->setChecked(false);
  Field<QCheckBox>(w, "LowLatencyCheckBox")->setChecked(true);
  EXPECT_EQ(Field<QLineEdit>(w, "PrivChannelKey01")->text(), "E12  ");  // shown in upper case
  // LMDButton1 acts as Ok here and below. In the other tests LMDButton2 cancels, LMDButton3 loads
  // a picture and LMDButton4 clears the photo box.
  Press(w, "LMDButton1");

  EXPECT_FALSE(w.Config().isVisible());
  const TSysRecord& sys = a.core->Sys();
  EXPECT_EQ(sys.UserName, "bob  ");
  EXPECT_EQ(sys.FirstName, "Ann");
  EXPECT_EQ(sys.LastName, "Lee");
  EXPECT_EQ(sys.Caption, " on air ");
  EXPECT_EQ(sys.ChannelKey001, "E12");
  EXPECT_EQ(sys.ChannelEnc001, "my key");
  EXPECT_EQ(sys.ChannelKey002, "PQ");
  EXPECT_EQ(sys.RadioLinkChannel, 0);
  EXPECT_FALSE(sys.ShowHints);
  EXPECT_TRUE(sys.LowLatency);
  EXPECT_EQ(w.Main().Control("LB_UserName")->property("text").toString(), "bob  ");
  EXPECT_TRUE(w.Main().Control("BtnConfig")->toolTip().isEmpty());
}

// The lock shows and the key field is enabled exactly when the code's first character is E.
// Deleting the E, or putting a space before it, turns both off even though an E is still in the
// text.
TEST_F(ConfigTest, TheLockAndTheKeyFieldFollowTheCodesFirstLetterAsTyped) {
  WorldClient& a = AddClient("alice", "203.0.113.5");
  DesktopShell& w = Windows(a);
  Open(w);
  auto* code = Field<QLineEdit>(w, "PrivChannelKey02");
  auto* lock = Field(w, "EncImage02");
  auto* key = Field(w, "PrivChannelEnc02");
  struct Step {
    std::function<void()> edit;
    QString text;
    bool lock;
  };
  // The second step types "x1" and the field reads "EX1", because typed letters are shown in upper
  // case.
  const Step steps[] = {
      {[&] { QTest::keyClick(code, Qt::Key_E); }, "E", true},
      {[&] { QTest::keyClicks(code, "x1"); }, "EX1", true},
      {[&] {
         QTest::keyClick(code, Qt::Key_Home);
         QTest::keyClick(code, Qt::Key_Delete);
       },
       "X1", false},
      {[&] {
         QTest::keyClick(code, Qt::Key_Home);
         QTest::keyClick(code, Qt::Key_E);
       },
       "EX1", true},
      {[&] {
         QTest::keyClick(code, Qt::Key_Home);
         QTest::keyClick(code, Qt::Key_Space);
       },
       " EX1", false},
  };
  for (const Step& step : steps) {
    step.edit();
    EXPECT_EQ(code->text(), step.text);
    // isHidden reports the lock's own hidden flag, so it does not depend on whether the parent
    // dialog is shown.
    EXPECT_EQ(!lock->isHidden(), step.lock) << step.text.toStdString();
    EXPECT_EQ(key->isEnabled(), step.lock) << step.text.toStdString();
  }
}

TEST_F(ConfigTest, EachKeyFieldShowsTheFingerprintOfItsKeyAsTyped) {
  WorldClient& a = AddClient("alice", "203.0.113.5", nullptr, [](MemorySettingsStore& s) {
    SetText(s, "ChannelKey001", "E1");
    SetText(s, "ChannelEnc001", "stored");
  });
  DesktopShell& w = Windows(a);
  Open(w);
  // The labels are named LB_KeyFingerprint01 to LB_KeyFingerprint03 after their rows.
  const auto print = [&](int row) {
    return Field<QLabel>(w, "LB_KeyFingerprint0" + std::to_string(row))->text().toStdString();
  };
  // Row 1's fingerprint comes from the stored key as soon as the dialog opens. The rows with no E
  // code show nothing.
  EXPECT_EQ(print(1), PhraseFingerprint("stored"));
  EXPECT_EQ(print(2), "");
  EXPECT_EQ(print(3), "");
  Type(w, "PrivChannelKey02", "E2");
  auto* key = Field<QLineEdit>(w, "PrivChannelEnc02");
  std::string typed;
  // One key at a time, so the label has to follow every keystroke: after "K", "Ke" and "Key" it
  // shows the fingerprint of exactly that text.
  for (const char c : std::string("Key")) {
    QTest::keyClicks(key, QString(QChar(c)));
    typed += c;
    EXPECT_EQ(print(2), PhraseFingerprint(typed)) << typed;
  }
  // A plain channel's code leaves the key unused: no fingerprint until the code is an E again.
  Type(w, "PrivChannelKey02", "P2");
  EXPECT_EQ(print(2), "");
  Type(w, "PrivChannelKey02", "E2");
  // The key text stayed in the field while the code was plain, so going back to E shows its
  // fingerprint again.
  EXPECT_EQ(print(2), PhraseFingerprint("Key"));
  key->clear();
  EXPECT_EQ(print(2), "");
  // Edits to row 2 leave row 1's label alone.
  EXPECT_EQ(print(1), PhraseFingerprint("stored"));
}

TEST_F(ConfigTest, LoadTakesPicturesUpToTwentyThousandBytes) {
  WorldClient& a = AddClient("alice", "203.0.113.5");
  DesktopShell& w = Windows(a);
  Open(w);
  const QImage placeholder = a.core->Photo().Image();
  // Before any load, the photo box holds the 180 x 144 placeholder.
  ASSERT_EQ(placeholder.size(), QSize(180, 144));

  // One byte over the limit: the dialog shows kTooLargeMessage and keeps the placeholder.
  picture_ = JpegFile(20001);
  Press(w, "LMDButton3");
  EXPECT_EQ(messages_, std::vector<QString>{QString::fromLatin1(TF_Config::kTooLargeMessage)});
  EXPECT_EQ(a.core->Photo().Image(), placeholder);
  // A .png file that holds text is refused without a message, since messages_ still has only one
  // entry afterwards.
  picture_ = Write("not-a-picture.png", "hello");
  Press(w, "LMDButton3");
  EXPECT_EQ(a.core->Photo().Image(), placeholder);

  // Exactly 20000 bytes is accepted. The picture's own size of 64 x 48 shows in both the core and
  // the Image1 label.
  picture_ = JpegFile(20000);
  Press(w, "LMDButton3");
  EXPECT_EQ(a.core->Photo().Image().size(), QSize(64, 48));
  EXPECT_EQ(a.core->Photo().Jpeg().size(), 20000u);  // a JPEG goes out as it came
  EXPECT_EQ(messages_.size(), 1u);
  EXPECT_EQ(Field<QLabel>(w, "Image1")->pixmap().size(), QSize(64, 48));

  // PNG and BMP files are taken too, and Jpeg() then holds bytes that decode as a JPEG. Their byte
  // count is not checked.
  for (const char* format : {"PNG", "BMP"}) {
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString path = files_.filePath(QStringLiteral("photo.") + format);
    ASSERT_TRUE(image.save(path, format));
    picture_ = path;
    Press(w, "LMDButton3");
    EXPECT_EQ(a.core->Photo().Image().size(), QSize(30, 20)) << format;
    EXPECT_FALSE(DecodeJpeg(a.core->Photo().Jpeg()).isNull()) << format;
  }
}

TEST_F(ConfigTest, ThePhotoBoxStartsFromTheProfilePhotoFileElseThePlaceholder) {
  struct Case {
    const char* name;
    QByteArray file;  // empty: no file
    QSize photo;
  };
  QFile jpeg(JpegFile(3000));
  ASSERT_TRUE(jpeg.open(QIODevice::ReadOnly));
  const Case cases[] = {{"no file", {}, {180, 144}},
                        {"a JPEG", jpeg.readAll(), {64, 48}},
                        {"not a picture", "GIF89a", {180, 144}}};
  int hosts = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh folder for each case, so a file left by an earlier case can't be read.
    QTemporaryDir folder;
    if (!c.file.isEmpty()) {
      QFile file(folder.filePath(QStringLiteral("CVProfile.Img")));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(c.file) == c.file.size());
    }
    ++hosts;
    SimHost& host =
        world_.AddHost("bob" + std::to_string(hosts), "203.0.113." + std::to_string(hosts));
    MemorySettingsStore store;
    RecordingSounds sounds;
    RecordingNotices notices;
    ClientCoreOptions options;
    // The env hook answers this folder whatever variable is asked for, which makes it the core's
    // data folder.
    options.env = [path = folder.path().toStdString()](const std::string&) {
      return std::optional<std::string>(path);
    };
    // A core built here on the stack, not through AddClient, so it is destroyed at the end of each
    // case.
    ClientCore core(host, store, {sounds, notices}, options);
    core.Start();
    EXPECT_EQ(core.Photo().Image().size(), c.photo);
  }
}

TEST_F(ConfigTest, OkStoresThePhotoBoxAsTheProfilePhotoFile) {
  WorldClient& a = AddClient("alice", "203.0.113.5");
  DesktopShell& w = Windows(a);
  const QString file = PhotoFile(a);
  ASSERT_FALSE(QFile::exists(file));
  Open(w);
  Press(w, "LMDButton1");  // the placeholder still in the box
  QFile written(file);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  // Ok with the untouched placeholder writes exactly PlaceholderJpeg's bytes to the file.
  const std::vector<std::uint8_t> placeholder = ProfilePhoto::PlaceholderJpeg();
  EXPECT_EQ(written.readAll(), QByteArray(reinterpret_cast<const char*>(placeholder.data()),
                                          static_cast<qsizetype>(placeholder.size())));

  Open(w);
  // Clearing the box leaves the Image1 label with no pixmap.
  Press(w, "LMDButton4");
  EXPECT_TRUE(Field<QLabel>(w, "Image1")->pixmap().isNull());
  Press(w, "LMDButton2");  // Cancel: the cleared box stays cleared, the file stays
  EXPECT_TRUE(a.core->Photo().Empty());
  EXPECT_TRUE(QFile::exists(file));
  Open(w);
  // Ok with an empty box deletes the file rather than writing an empty one.
  Press(w, "LMDButton1");
  EXPECT_FALSE(QFile::exists(file));
}

TEST_F(ConfigTest, APhotoFileThatCannotBeWrittenKeepsTheDialogOpenAndTheCipher) {
  WorldClient& a = AddClient("alice", "203.0.113.5");
  world_.RunFor(2s);
  DesktopShell& w = Windows(a);
  ASSERT_TRUE(QDir().mkpath(PhotoFile(a)));  // a folder where the file should go
  TLbDES other;
  other.SetKeyFromPhrase("something else");
  // The cipher is given a key that Ok would not set, so any rekey shows up as a change.
  a.core->Audio().LbDES.SetKeyFromPhrase("something else");
  Open(w);
  Type(w, "edAlies", "carol");
  // The write fails because the path is a folder. The dialog stays open and the status line
  // reports it, but the cipher keeps its key.
  Press(w, "LMDButton1");
  EXPECT_TRUE(w.Config().isVisible());
  EXPECT_THAT(a.core->Views().status.Text(), testing::StartsWith("Profile photo not saved: "));
  EXPECT_EQ(a.core->Audio().LbDES.GetKey(), other.GetKey());
  EXPECT_EQ(a.core->Sys().UserName, "carol");  // the fields were copied all the same

  ASSERT_TRUE(QDir(PhotoFile(a)).removeRecursively());
  // With the folder gone, a second Ok saves and closes. With no private codes set, the cipher is
  // keyed from kDefaultPassPhrase.
  Press(w, "LMDButton1");
  EXPECT_FALSE(w.Config().isVisible());
  TLbDES plain;
  plain.SetKeyFromPhrase(kDefaultPassPhrase);
  EXPECT_EQ(a.core->Audio().LbDES.GetKey(), plain.GetKey());
}

TEST_F(ConfigTest, CancelCopiesNothingAndTheMainWindowKeepsTheOldAlias) {
  WorldClient& a = AddClient("alice", "203.0.113.5");
  world_.RunFor(2s);
  DesktopShell& w = Windows(a);
  Open(w);
  Type(w, "edAlies", "mallory");
  Type(w, "PrivChannelKey01", "X1");
  // Cancel closes the dialog and leaves the alias, the code and the main window's label as they
  // were before it opened.
  Press(w, "LMDButton2");
  EXPECT_FALSE(w.Config().isVisible());
  EXPECT_EQ(a.core->Sys().UserName, "alice");
  EXPECT_EQ(a.core->Sys().ChannelKey001, "");
  EXPECT_EQ(w.Main().Control("LB_UserName")->property("text").toString(), "alice");
}

TEST_F(ConfigTest, TheTrayMenuFillsTheDialogExactlyAsTheConfigButton) {
  WorldClient& a = AddClient("alice", "203.0.113.5", nullptr, [](MemorySettingsStore& s) {
    SetText(s, "FirstName", "Ann");
    SetText(s, "Country", "Peru");
    SetText(s, "Gender", "Male");
    SetText(s, "ChannelKey003", "E77");
    SetText(s, "ChannelEnc003", "phrase");
    SetFlag(s, "RadioLinkActive", true);
    SetFlag(s, "PlaySounds", false);
  });
  // A shell with the tray icon, so the tray menu exists.
  DesktopShell& w = Windows(a, true);
  // Snapshots 16 values: 8 line edits, 2 combo boxes, 4 check boxes, the lock of row 3 and the
  // current tab.
  const auto contents = [&] {
    QStringList all;
    for (const char* name :
         {"edAlies", "edFirstName", "edLastName", "edCaption", "PrivChannelKey01",
          "PrivChannelKey03", "PrivChannelEnc03", "RadioChannel"}) {
      all << Field<QLineEdit>(w, name)->text();
    }
    for (const char* name : {"cbCountry", "cbGender"}) {
      all << Field<QComboBox>(w, name)->currentText();
    }
    for (const char* name :
         {"PlaySoundsCheckBox", "CB_ShowHints", "LowLatencyCheckBox", "RadioLinkActive"}) {
      all << (Field<QCheckBox>(w, name)->isChecked() ? "on" : "off");
    }
    all << (Field(w, "EncImage03")->isHidden() ? "no lock" : "lock");
    all << QString::number(w.Config().Tabs().currentIndex());
    return all;
  };
  Open(w);
  const QStringList by_button = contents();
  // The alias comes from the client's name and the first name from the store.
  EXPECT_EQ(by_button.mid(0, 2), (QStringList{"alice", "Ann"}));
  Type(w, "edFirstName", "changed");
  Field<QCheckBox>(w, "RadioLinkActive")->setChecked(false);
  w.Config().Tabs().setCurrentIndex(2);
  // These edits, the tab change included, are thrown away by Cancel and must not carry over into
  // the next opening.
  Press(w, "LMDButton2");

  QAction* config = nullptr;
  // The tray menu's Config action is found by its text; if no action has that text, config stays
  // null and the test stops.
  for (QAction* action : w.Tray()->Menu().actions()) {
    if (action->text() == "Config") config = action;
  }
  ASSERT_NE(config, nullptr);
  config->trigger();
  ASSERT_TRUE(w.Config().isVisible());
  EXPECT_EQ(contents(), by_button);
  // Opening from the tray also puts the focus on the alias field.
  EXPECT_EQ(w.Config().focusWidget(), Field(w, "edAlies"));
}

TEST_F(ConfigTest, TheFlagFollowsTheCountryHalfASecondAfterItLastChanged) {
  WorldClient& a = AddClient("alice", "203.0.113.5", nullptr,
                             [](MemorySettingsStore& s) { SetText(s, "Country", "Peru"); });
  DesktopShell& w = Windows(a);
  Open(w);
  // Opening asks for the stored country's flag after the delay. qWaitFor runs the event loop for
  // up to two seconds until the request comes.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !flags_.asked.empty(); }, 2000));
  EXPECT_EQ(flags_.asked[0].first, "Peru");
  Field<QComboBox>(w, "cbCountry")->setEditText("Chile");
  QImage red(8, 4, QImage::Format_RGB32);
  red.fill(Qt::red);
  // The answer to the Peru request arrives after the country changed to Chile, so it is dropped.
  flags_.asked[0].second(red);  // the country changed since: not shown
  EXPECT_TRUE(Field<QLabel>(w, "FlagImage")->pixmap().isNull());
  ASSERT_TRUE(QTest::qWaitFor([&] { return flags_.asked.size() == 2; }, 2000));
  EXPECT_EQ(flags_.asked[1].first, "Chile");
  flags_.asked[1].second(red);
  EXPECT_FALSE(Field<QLabel>(w, "FlagImage")->pixmap().isNull());

  // Typing on restarts the wait: edits less than half a second apart ask for one flag, the
  // last country's, half a second after the last edit (Qt's coarse timers fire late, or at
  // most 5 % early).
  auto* box = Field<QComboBox>(w, "cbCountry");
  QElapsedTimer clock;
  clock.start();
  box->setEditText("Ch");
  QTest::qWait(200);
  // How long the 200 ms wait really took. A loop held up past the half-second delay may already
  // have asked for "Ch" here.
  const qint64 gap = clock.restart();
  box->setEditText("Chin");
  box->setEditText("China");
  ASSERT_TRUE(QTest::qWaitFor([&] { return flags_.asked.back().first == "China"; }, 3000));
  // 475 ms is 95 % of the 500 ms delay, the earliest a coarse timer may fire.
  EXPECT_GE(clock.elapsed(), 475);
  // Only a loop held up for about half a second between the first two edits may have asked for
  // the first one's flag.
  if (gap < 475) {
    // Peru, Chile and China make three requests, with none for "Ch" or "Chin".
    EXPECT_EQ(flags_.asked.size(), 3u);
  }
}

TEST_F(ConfigTest, OkAsksTheServerForTheThreeCodesAgainAndRekeysTheCipher) {
  ServerConfig config;
  // The server resolves all three codes; only E101 makes its channel enciphered.
  config.private_codes["E101"] = {.number = 101, .name = "Quiet", .state = true};
  config.private_codes["P102"] = {.number = 102, .name = "Open", .state = true};
  config.private_codes["P103"] = {.number = 103, .name = "Third", .state = true};
  StartServer(config);
  WorldClient& a = AddClient("alice", "203.0.113.5", nullptr, [](MemorySettingsStore& s) {
    SetText(s, "ChannelKey001", "E101");
    SetText(s, "ChannelEnc001", "old phrase");
    SetText(s, "ChannelKey002", "P102");
    SetText(s, "ChannelKey003", "P103");
  });
  world_.RunFor(5s);
  DesktopShell& w = Windows(a);
  // PVC1 is the first private-channel button; after it, the current channel is 101, whose code
  // begins with E.
  QTest::mouseClick(w.Main().Control("PVC1"), Qt::LeftButton);
  world_.RunFor(2s);
  ASSERT_EQ(a.core->Channels().Current, 101);
  // The number of private-channel requests sent so far, so that only those sent after Ok are
  // checked below.
  const auto requests = Sent(a.host, kClientControlPort, TDatagramType::dgPrivateChannel).size();

  Open(w);
  Type(w, "PrivChannelEnc01", "new phrase");
  // The cipher is set to another key, so the rekey that Ok performs can be seen.
  a.core->Audio().LbDES.SetKeyFromPhrase("something else");
  Press(w, "LMDButton1");
  EXPECT_FALSE(a.core->Channels().Row(102).State);  // forgotten until the server answers
  TLbDES expected;
  expected.SetKeyFromPhrase("old phrase");  // the row's key until its answer comes
  EXPECT_EQ(a.core->Audio().LbDES.GetKey(), expected.GetKey());
  // The channel's row is still enciphered, so the mode stays on.
  EXPECT_TRUE(a.core->Channels().EncryptedMode);

  // Within five seconds a request goes out again for each code. The set ignores order and repeats.
  world_.RunFor(5s);
  const auto sent = Sent(a.host, kClientControlPort, TDatagramType::dgPrivateChannel);
  std::set<std::string> codes;
  for (std::size_t i = requests; i < sent.size(); ++i) {
    codes.insert(Control(sent[i]).Entry.Code.str());
  }
  EXPECT_EQ(codes, (std::set<std::string>{"E101", "P102", "P103"}));
  expected.SetKeyFromPhrase("new phrase");
  // Once the answer for 101 comes back, the cipher takes the new phrase, and the channel view's
  // fingerprint follows it.
  EXPECT_EQ(a.core->Audio().LbDES.GetKey(), expected.GetKey());
  EXPECT_EQ(a.core->Views().channel.Fingerprint(), PhraseFingerprint("new phrase"));
  EXPECT_TRUE(a.core->Channels().Row(102).State);
}

}  // namespace
}  // namespace corvane
