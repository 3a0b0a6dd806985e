/*
 * Saves settings through a file store placed under a temporary XDG_CONFIG_HOME and checks the
 * written file's section and key order. It then loads the file into a fresh record and compares
 * the fields.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/store/file_settings_store.h"
#include "shell/fake_env.h"
#include "shell/settings.h"

namespace corvane {
namespace {

TEST(SettingsInAFile, SaveAndLoadRoundTripThroughTheUserFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The fake environment points the default path into the temporary directory, so the user's real
  // settings file is never touched.
  const EnvLookup env = FakeEnv({{"XDG_CONFIG_HOME", dir.path().toStdString()}});
  FileSettingsStore store(FileSettingsStore::DefaultPath(env));

  TSysRecord sys;
  Settings settings(sys, store, "Client", env);
  settings.LoadSettings();
  sys.UserName = "Ann";
  sys.Left = 640;
  sys.Caption = "line one\nline two";
  sys.ChannelKey002 = "E55";
  ASSERT_TRUE(settings.SaveSettings());

  QFile file(dir.path() + "/corvane/settings.ini");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const std::string text = file.readAll().toStdString();
  EXPECT_NE(text.find("[Software\\Client]\nEncrypt=\"1\"\nUserName=\"Ann\"\nLeft=640\n"),
            std::string::npos)
      << text;
  // The channel key must not appear as plain text in the file.
  EXPECT_EQ(text.find("E55"), std::string::npos) << text;

  TSysRecord loaded;
  Settings again(loaded, store, "Client", env);
  again.LoadSettings();
  EXPECT_EQ(loaded.UserName.view(), "Ann");
  EXPECT_EQ(loaded.Left, 640);
  // Top was never set and loads as 10.
  EXPECT_EQ(loaded.Top, 10);
  EXPECT_EQ(loaded.Caption.view(), "line one\nline two");
  EXPECT_EQ(loaded.ChannelKey002, "E55");
}

}  // namespace
}  // namespace corvane
