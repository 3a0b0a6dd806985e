#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/instance/single_instance.h"
#include "platform/instance/socket_path.h"

namespace corvane {
namespace {

bool RunLoopUntil(const std::function<bool()>& done, int limit_ms) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < limit_ms) {
    QEventLoop loop;
    QTimer::singleShot(10, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return done();
}

// Sets an environment variable for the life of the object (or unsets it for a null value).
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The socket file a copy that crashed leaves behind: bound, then closed without removing it.
void LeaveStaleSocket(const QString& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray native = QFile::encodeName(path);
  std::memcpy(address.sun_path, native.constData(), native.size());
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(fd);
  ASSERT_TRUE(QFileInfo::exists(path));
}

class SingleInstanceTest : public ::testing::Test {
 protected:
  QString Settings(const char* name) const { return dir_.filePath(name); }

  QTemporaryDir dir_;
  ScopedEnv runtime_{"XDG_RUNTIME_DIR", QFile::encodeName(dir_.path()).constData()};
};

TEST_F(SingleInstanceTest, ALaterStartWithTheSameSettingsRaisesTheRunningCopy) {
  SingleInstance first(Settings("settings.ini"));
  ASSERT_FALSE(first.RaiseRunningCopy());
  ASSERT_TRUE(first.Listen());
  QSignalSpy raised(&first, &SingleInstance::raiseRequested);

  SingleInstance second(Settings("settings.ini"));
  EXPECT_TRUE(second.RaiseRunningCopy());
  EXPECT_TRUE(RunLoopUntil([&] { return raised.count() == 1; }, 5000));
  EXPECT_FALSE(second.Listen()) << "the running copy keeps its socket";
  EXPECT_TRUE(SingleInstance(Settings("settings.ini")).RaiseRunningCopy());
  EXPECT_TRUE(RunLoopUntil([&] { return raised.count() == 2; }, 5000));

  SingleInstance other(Settings("other.ini"));
  EXPECT_FALSE(other.RaiseRunningCopy());
  EXPECT_TRUE(other.Listen());
  EXPECT_EQ(raised.count(), 2);
}

TEST_F(SingleInstanceTest, TheSocketOfACopyThatCrashedDoesNotBlockTheNextStart) {
  SingleInstance copy(Settings("settings.ini"));
  LeaveStaleSocket(copy.SocketPath());
  if (HasFatalFailure()) return;
  EXPECT_FALSE(copy.RaiseRunningCopy());
  ASSERT_TRUE(copy.Listen());
  QSignalSpy raised(&copy, &SingleInstance::raiseRequested);
  EXPECT_TRUE(SingleInstance(Settings("settings.ini")).RaiseRunningCopy());
  EXPECT_TRUE(RunLoopUntil([&] { return raised.count() == 1; }, 5000));
}

TEST_F(SingleInstanceTest, ACopyThatEndsLeavesNoSocketBehind) {
  QString path;
  {
    SingleInstance copy(Settings("settings.ini"));
    ASSERT_TRUE(copy.Listen());
    path = copy.SocketPath();
    EXPECT_TRUE(QFileInfo::exists(path));
  }
  EXPECT_FALSE(QFileInfo::exists(path));
  EXPECT_FALSE(SingleInstance(Settings("settings.ini")).RaiseRunningCopy());
}

TEST_F(SingleInstanceTest, OnlyWordsOfTheRaiseRequestBringTheCopyToTheFront) {
  SingleInstance copy(Settings("settings.ini"));
  ASSERT_TRUE(copy.Listen());
  QSignalSpy raised(&copy, &SingleInstance::raiseRequested);
  for (const QByteArray& words : {QByteArray(), QByteArray("hello\n"), QByteArray(200, 'x')}) {
    QLocalSocket socket;
    socket.connectToServer(copy.SocketPath());
    ASSERT_TRUE(socket.waitForConnected(2000));
    socket.write(words);
    socket.waitForBytesWritten(2000);
    RunLoopUntil([&] { return socket.state() == QLocalSocket::UnconnectedState; }, 300);
  }
  EXPECT_EQ(raised.count(), 0);
  EXPECT_TRUE(SingleInstance(Settings("settings.ini")).RaiseRunningCopy());
  EXPECT_TRUE(RunLoopUntil([&] { return raised.count() == 1; }, 5000));
}

TEST_F(SingleInstanceTest, TheSocketIsNamedAfterTheSettingsFilesAbsolutePath) {
  const QString absolute = InstanceSocketPath(Settings("settings.ini"));
  EXPECT_TRUE(absolute.startsWith(dir_.path() + "/corvane-")) << absolute.toStdString();
  EXPECT_NE(absolute, InstanceSocketPath(Settings("other.ini")));
  const QString cwd = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(dir_.path()));
  EXPECT_EQ(InstanceSocketPath("settings.ini"), absolute);
  EXPECT_EQ(InstanceSocketPath("./sub/../settings.ini"), absolute);
  QDir::setCurrent(cwd);
}

// Without a runtime folder the socket lives in the user's own folder under the temporary
// folder, which must be a private folder of the user's.
TEST_F(SingleInstanceTest, WithoutARuntimeFolderOnlyAPrivateFolderOfTheUsersIsUsed) {
  struct Case {
    const char* name;
    std::function<void(const QString& folder)> prepare;
    bool used;
  };
  const Case cases[] = {
      {"made", [](const QString&) {}, true},
      {"too open", [](const QString& f) { mkdir(QFile::encodeName(f), 0755); }, true},
      {"someone else's",
       [](const QString& f) {
         mkdir(QFile::encodeName(f), 0700);
         ASSERT_EQ(chown(QFile::encodeName(f), 65534, 65534), 0);
       },
       false},
      {"a link",
       [](const QString& f) {
         const QString target = f + "-target";
         mkdir(QFile::encodeName(target), 0700);
         ASSERT_TRUE(QFile::link(target, f));
       },
       false},
      {"a file", [](const QString& f) { QFile(f).open(QIODevice::WriteOnly); }, false},
  };
  ScopedEnv no_runtime("XDG_RUNTIME_DIR", nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir temp;
    ScopedEnv tmpdir("TMPDIR", QFile::encodeName(temp.path()).constData());
    const QString folder = temp.path() + QStringLiteral("/corvane-%1").arg(getuid());
    c.prepare(folder);
    SingleInstance copy(Settings("settings.ini"));
    if (!c.used) {
      EXPECT_TRUE(copy.SocketPath().isEmpty());
      EXPECT_FALSE(copy.Listen());
      EXPECT_FALSE(copy.RaiseRunningCopy());
      continue;
    }
    EXPECT_TRUE(copy.SocketPath().startsWith(folder + "/"));
    EXPECT_TRUE(copy.Listen());
    struct stat info {};
    ASSERT_EQ(stat(QFile::encodeName(folder), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
  }
}

}  // namespace
}  // namespace corvane
