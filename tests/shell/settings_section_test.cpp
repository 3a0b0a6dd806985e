/*
 * Checks two helpers: how an executable path becomes a settings section name, and how the per-user
 * data folder and profile photo path are chosen from the environment.
 */
#include "shell/settings_section.h"

#include <gtest/gtest.h>

#include "shell/app_data.h"
#include "shell/fake_env.h"

namespace corvane {
namespace {

// The section is the file name cut before its first ".exe" in any letter case, so "my.exe.old.exe"
// gives "my" and ".exe" gives an empty section; a ".exe" in a folder name has no effect.
TEST(SettingsSection, CutsBeforeTheFirstExeInAnyCase) {
  const std::pair<std::string, std::string> cases[] = {
      {"Client.exe", "Client"},
      {"CLIENT.EXE", "CLIENT"},
      {"client", "client"},
      {"my.exe.old.exe", "my"},
      {"name.EXEcutable", "name"},
      {"client.EXE.bak", "client"},
      {"Client.eXe", "Client"},
      {"/usr/local/bin/Corvane.exe", "Corvane"},
      {"/opt/tool.exe.d/corvane", "corvane"},  // only the file name counts
      {"a.ex", "a.ex"},
      {".exe", ""},
  };
  for (const auto& [path, section] : cases) EXPECT_EQ(SettingsSection(path), section) << path;
}

TEST(AppData, UsesAppDataWhenSetElseTheXdgDataFolder) {
  EXPECT_EQ(AppDataFolder(FakeEnv({{"APPDATA", "/data/u"}, {"XDG_DATA_HOME", "/x"}})), "/data/u");
  EXPECT_EQ(AppDataFolder(FakeEnv({{"XDG_DATA_HOME", "/x"}})), "/x/corvane");
  // An empty APPDATA counts as unset, and with no XDG_DATA_HOME the folder falls back to HOME plus
  // ".local/share/corvane".
  EXPECT_EQ(AppDataFolder(FakeEnv({{"APPDATA", ""}, {"HOME", "/home/u"}})),
            "/home/u/.local/share/corvane");
  EXPECT_EQ(ProfilePhotoFile("/data/u"), "/data/u/CVProfile.Img");
}

}  // namespace
}  // namespace corvane
