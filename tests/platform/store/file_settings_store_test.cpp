/*
 * Tests a settings store kept as an INI file under the XDG config folder. The checks cover path
 * choice from the environment, and round trips of strings, integers and flags that keep their
 * kinds. They also check that saves rewrite only changed lines and that a damaged file is set
 * aside before it is replaced. Finally, the old file must stay whole when a write fails or when
 * the path cannot be read. Each fixture test works in its own temporary folder, whose path is
 * given to the store as XDG_CONFIG_HOME.
 */
#include "platform/store/file_settings_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <map>

namespace corvane {
namespace {

EnvLookup FakeEnv(std::map<std::string, std::string> vars) {
  // The map is moved into the lookup, and names missing from it give nullopt, so results never
  // depend on the real environment.
  return [vars = std::move(vars)](const std::string& name) -> std::optional<std::string> {
    const auto it = vars.find(name);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

// Makes every write to a file beyond `bytes` fail (EFBIG), as on a full disk, also for root.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    // SIGXFSZ is ignored so that an oversized write fails with EFBIG instead of the signal ending
    // the test process; only the soft limit is lowered.
    old_handler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved_;
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() {
    // Restores the limit first and the handler second, so nothing written after the test meets the
    // lowered limit.
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit saved_{};
  sighandler_t old_handler_{};
};

class FileSettingsStoreTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  std::string ConfigHome() const { return dir_.path().toStdString(); }
  std::string StorePath() const {
    return FileSettingsStore::DefaultPath(FakeEnv({{"XDG_CONFIG_HOME", ConfigHome()}}));
  }
  // This must match the folder inside StorePath, which is the temporary folder plus "corvane".
  QString StoreFolder() const { return dir_.path() + "/corvane"; }

  void WriteFile(const std::string& bytes) const {
    // The store's folder does not exist yet in a fresh temporary folder, so it is created before
    // the file is written.
    QDir().mkpath(StoreFolder());
    QFile file(QString::fromStdString(StorePath()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
  }
  std::string ReadFile(const QString& path) const {
    QFile file(path);
    // A missing file reads as "<missing>" so that an equality check fails with a readable value.
    if (!file.open(QIODevice::ReadOnly)) return "<missing>";
    const QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  }
  std::string ReadFile() const { return ReadFile(QString::fromStdString(StorePath())); }
  QStringList FolderEntries() const {
    // Entries are sorted by name, so "settings.ini" comes before any "settings.ini.damaged-" copy.
    return QDir(StoreFolder()).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
  }

  QTemporaryDir dir_;
};

TEST(FileSettingsStorePath, FollowsTheXdgConfigFolder) {
  EXPECT_EQ(FileSettingsStore::DefaultPath(FakeEnv({{"XDG_CONFIG_HOME", "/x/cfg"}})),
            "/x/cfg/corvane/settings.ini");
  // A trailing slash on HOME must not produce a doubled separator.
  EXPECT_EQ(FileSettingsStore::DefaultPath(FakeEnv({{"HOME", "/home/u/"}})),
            "/home/u/.config/corvane/settings.ini");
  // A relative XDG folder is not valid and is ignored.
  EXPECT_EQ(
      FileSettingsStore::DefaultPath(FakeEnv({{"XDG_CONFIG_HOME", "rel"}, {"HOME", "/home/u"}})),
      "/home/u/.config/corvane/settings.ini");
}

TEST_F(FileSettingsStoreTest, ValuesAndKindsRoundTripThroughTheFile) {
  std::string awkward = " lead=;[x]\n\"q\"\\ trail ";
  // Adds bytes 1, 8, 15 and so on up to 253, in steps of 7; the zero byte is left out.
  for (int b = 1; b < 256; b += 7) awkward += static_cast<char>(b);
  {
    FileSettingsStore store(StorePath());
    ASSERT_TRUE(store.Open());  // no folder, no file yet: a fresh store
    EXPECT_EQ(store.ReadString("Client", "UserName", "No Name"), "No Name");
    store.WriteString("Client", "UserName", awkward);
    store.WriteInteger("Client", "Left", -25);
    store.WriteBool("Client", "Encrypt", true);
    store.WriteString("Client", "Count", "10");
    store.WriteString("Other", "UserName", "second section");
    ASSERT_TRUE(store.Close());
  }
  // The saved file must be readable and writable by its owner only.
  EXPECT_EQ(QFile::permissions(QString::fromStdString(StorePath())),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                QFileDevice::WriteUser);
  const std::string text = ReadFile();
  // Sections are written under a "Software\" prefix, integers are written bare, and strings and
  // flags are written quoted.
  EXPECT_NE(text.find("[Software\\Client]\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nLeft=-25\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nEncrypt=\"1\"\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nCount=\"10\"\n"), std::string::npos) << text;

  FileSettingsStore store(StorePath());
  ASSERT_TRUE(store.Open());
  EXPECT_EQ(store.ReadString("Client", "UserName", ""), awkward);
  EXPECT_EQ(store.ReadInteger("Client", "Left", 0), -25);
  EXPECT_TRUE(store.ReadBool("Client", "Encrypt", false));
  EXPECT_EQ(store.ReadString("Other", "UserName", ""), "second section");
  // Kinds survived: an integer over the text "10" stays text, over -25 an integer.
  store.WriteInteger("Client", "Count", 11);
  store.WriteInteger("Client", "Left", 5);
  ASSERT_TRUE(store.Close());
  EXPECT_NE(ReadFile().find("\nCount=\"11\"\n"), std::string::npos);
  EXPECT_NE(ReadFile().find("\nLeft=5\n"), std::string::npos);
}

TEST_F(FileSettingsStoreTest, OnlyTheChangedLinesChange) {
  WriteFile(
      "; kept comment\n"
      "[Software\\Other]\n"
      "  Left = 3   \r\n"
      "Flag=yes\n"
      "\n"
      "[Not ours]\n"
      "anything goes here\n"
      "\n"
      "[Software\\Client]\n"
      "UserName=\"old\"\n"
      "Top=1\n");
  FileSettingsStore store(StorePath());
  ASSERT_TRUE(store.Open());
  EXPECT_EQ(store.ReadInteger("Other", "Left", 0), 3);
  store.WriteString("Client", "UserName", "new");
  // Writing a value that is already stored must leave "Top=1" exactly as written.
  store.WriteInteger("Client", "Top", 1);  // unchanged value: line kept as written
  store.WriteBool("Client", "ShowHints", false);
  store.WriteString("Third", "Key", "v");
  ASSERT_TRUE(store.Close());
  // New keys go at the end of their section, and a new section follows a blank line; the comment,
  // the foreign section, the odd spacing and the CR are all kept.
  EXPECT_EQ(ReadFile(),
            "; kept comment\n"
            "[Software\\Other]\n"
            "  Left = 3   \r\n"
            "Flag=yes\n"
            "\n"
            "[Not ours]\n"
            "anything goes here\n"
            "\n"
            "[Software\\Client]\n"
            "UserName=\"new\"\n"
            "Top=1\n"
            "ShowHints=\"0\"\n"
            "\n"
            "[Software\\Third]\n"
            "Key=\"v\"\n");
}

TEST_F(FileSettingsStoreTest, ADamagedFileIsSetAsideBeforeItIsReplaced) {
  // Damage includes an unterminated quote, a line without "=", a second copy of a key and an
  // unclosed header. The first UserName wins, and the unreadable Left falls back to its default.
  const std::string damaged =
      "[Software\\Client]\n"
      "UserName=\"kept\"\n"
      "Left=\"unterminated\n"
      "garbage without equals\n"
      "UserName=\"second copy\"\n"
      "[Software\\Broken\n"
      "Lost=1\n";
  WriteFile(damaged);
  {
    // Reading alone changes nothing on disk.
    FileSettingsStore store(StorePath());
    ASSERT_TRUE(store.Open());
    EXPECT_EQ(store.ReadString("Client", "UserName", ""), "kept");
    EXPECT_EQ(store.ReadInteger("Client", "Left", 10), 10);
    ASSERT_TRUE(store.Close());
    EXPECT_EQ(FolderEntries(), QStringList{"settings.ini"});
  }
  {
    FileSettingsStore store(StorePath());
    ASSERT_TRUE(store.Open());
    store.WriteInteger("Client", "Top", 4);
    ASSERT_TRUE(store.Close());
  }
  const QStringList entries = FolderEntries();
  ASSERT_EQ(entries.size(), 2) << entries.join(' ').toStdString();
  // Index 1 is the set-aside copy, because of the sorting by name.
  ASSERT_TRUE(entries[1].startsWith("settings.ini.damaged-")) << entries[1].toStdString();
  EXPECT_EQ(ReadFile(StoreFolder() + "/" + entries[1]), damaged);
  // The rewritten file keeps only what parsed cleanly, plus the new Top; the damaged lines and the
  // section with the unclosed header are gone.
  EXPECT_EQ(ReadFile(), "[Software\\Client]\nUserName=\"kept\"\nTop=4\n");

  // The file now reads clean: the next save sets nothing aside.
  FileSettingsStore store(StorePath());
  ASSERT_TRUE(store.Open());
  store.WriteInteger("Client", "Top", 5);
  ASSERT_TRUE(store.Close());
  // Still two entries, so a clean file is replaced without another copy being set aside.
  EXPECT_EQ(FolderEntries().size(), 2);
}

TEST_F(FileSettingsStoreTest, AFailedWriteLeavesTheOldFileWhole) {
  const std::string old_text = "[Software\\Client]\nUserName=\"old\"\n";
  WriteFile(old_text);
  FileSettingsStore store(StorePath());
  ASSERT_TRUE(store.Open());
  // A 4000-byte value makes the saved file exceed the 1000-byte limit set below.
  store.WriteString("Client", "Caption", std::string(4000, 'c'));
  {
    FileSizeLimit disk_full(1000);
    EXPECT_FALSE(store.Close());
  }
  EXPECT_EQ(ReadFile(), old_text);
  // The failed save must leave neither a temporary file nor a changed original.
  EXPECT_EQ(FolderEntries(), QStringList{"settings.ini"});  // no temporary file left behind
}

TEST_F(FileSettingsStoreTest, AFileThatCannotBeReadIsNeverReplaced) {
  // A folder where the file should be: it exists, but cannot be read as a file.
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(StorePath())));
  FileSettingsStore store(StorePath());
  EXPECT_FALSE(store.Open());
  // After a failed Open, reads still answer with the caller's default.
  EXPECT_EQ(store.ReadString("Client", "UserName", "No Name"), "No Name");
  store.WriteString("Client", "UserName", "x");
  EXPECT_FALSE(store.Close());
  // Close refuses to save, so the folder in the file's place is still there.
  EXPECT_TRUE(QFileInfo(QString::fromStdString(StorePath())).isDir());
}

}  // namespace
}  // namespace corvane
