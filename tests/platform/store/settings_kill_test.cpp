// A process killed while it saves its settings leaves the file as it was or as it was being
// saved, never damaged or missing: a child process saves in a loop and is killed with SIGKILL
// at random moments, a thousand times.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <chrono>
#include <random>
#include <thread>

#include "platform/store/file_settings_store.h"
#include "platform/store/ini_document.h"
#include "platform/store/saved_generation.h"

namespace corvane {
namespace {

// Starts a child process that saves the settings file at `path` again and again, each time
// as the next generation, until it is killed; returns its pid once it has begun, -1 on
// failure. A forked child rather than a program of its own: starting a Qt program takes
// about ten times as long as the kill it is there for.
pid_t StartSaver(const std::string& path) {
  int started[2];
  if (pipe(started) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(started[0]);
    FileSettingsStore store(path);
    const char byte = 1;
    if (write(started[1], &byte, 1) != 1) _exit(1);
    for (;;) {
      if (!store.Open()) _exit(1);
      WriteGeneration(store, store.ReadInteger("Saver", "Generation", 0) + 1);
      if (!store.Close()) _exit(1);
    }
  }
  close(started[1]);
  char byte = 0;
  if (pid > 0 && read(started[0], &byte, 1) != 1) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  close(started[0]);
  return byte == 1 ? pid : -1;
}

// A kill inside the last step of a save may leave its temporary file behind, named after the
// settings file; nothing else may be left, and no file is ever set aside as damaged. The
// leftovers are removed: the forked savers all inherit the parent's random state and so try
// the same temporary names in the same order, where separate program runs would not; sixteen
// leftovers of earlier kills would make the next save fail for want of a free name.
void RemoveLeftTemporaryFiles(const QString& folder) {
  const QRegularExpression temporary("^settings\\.ini\\.\\w{6}$");
  for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
    if (name == "settings.ini") continue;
    EXPECT_TRUE(temporary.match(name).hasMatch()) << name.toStdString();
    if (temporary.match(name).hasMatch()) QFile::remove(folder + '/' + name);
  }
}

TEST(SettingsKillTest, AKillWhileSavingLeavesTheOldOrTheNewFile) {
  // In memory where the machine offers it: a kill waits for the write to disk it interrupts,
  // and what survives a kill does not depend on the disk.
  const QString base = QDir("/dev/shm").exists() ? "/dev/shm" : QDir::tempPath();
  QTemporaryDir dir(base + "/corvane-kill-XXXXXX");
  ASSERT_TRUE(dir.isValid());
  const std::string path = dir.path().toStdString() + "/settings.ini";
  {
    FileSettingsStore first(path);
    ASSERT_TRUE(first.Open());
    WriteGeneration(first, 0);
    ASSERT_TRUE(first.Close());
  }

  std::mt19937 random(11);
  std::uniform_int_distribution<int> delay_us(0, 3000);
  int generation = 0;
  int unchanged = 0;  // kills that came before the saver finished a save
  int advanced = 0;   // kills after it had finished one or more
  for (int kill_number = 0; kill_number < 1000; ++kill_number) {
    const pid_t saver = StartSaver(path);
    ASSERT_GT(saver, 0) << "the saver did not start";
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
    ASSERT_EQ(kill(saver, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(saver, &status, 0), saver);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saver failed, status " << status;

    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "missing after kill " << kill_number;
    const QByteArray bytes = file.readAll();
    ASSERT_FALSE(IniDocument::Parse(bytes.toStdString()).damaged())
        << "damaged after kill " << kill_number;
    FileSettingsStore store(path);
    ASSERT_TRUE(store.Open());
    const std::optional<int> now = CompleteGeneration(store);
    ASSERT_TRUE(now.has_value()) << "a mixed or partial file after kill " << kill_number;
    ASSERT_GE(*now, generation) << "an older file came back after kill " << kill_number;
    RemoveLeftTemporaryFiles(dir.path());
    unchanged += *now == generation;
    advanced += *now > generation;
    generation = *now;
  }
  // Some kills came before the saver had finished its first save, others after it had saved.
  EXPECT_GT(advanced, 0);
  EXPECT_GT(unchanged, 0);
}

}  // namespace
}  // namespace corvane
