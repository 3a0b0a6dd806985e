/*
 * Tests the single-instance guard. A SingleInstance built from a settings path gets a local socket
 * path, and Listen makes it the running copy on that socket. A later copy's RaiseRunningCopy or
 * SendCommand reaches that socket, where it shows up as the raiseRequested signal or as a call of
 * the command handler. Each test gets a fresh temporary folder as XDG_RUNTIME_DIR, so sockets
 * never collide across tests. The running copy answers only while the Qt event loop on the test
 * thread runs, so every wait pumps that loop through RunLoopUntil, and blocking sends run on a
 * thread of their own.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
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
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/instance/single_instance.h"
#include "platform/instance/socket_path.h"

namespace corvane {
namespace {

// Runs the event loop in 10 ms slices until done holds or limit_ms has passed. A new QEventLoop
// each slice lets queued socket events and signals be delivered between checks. For example, a 300
// ms limit gives at most about 30 slices before giving up.
bool RunLoopUntil(const std::function<bool()>& done, int limit_ms) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < limit_ms) {
    QEventLoop loop;
    QTimer::singleShot(10, &loop, &QEventLoop::quit);
    loop.exec();
  }
  // Checked once more after time runs out, so a condition that turned true in the last slice still
  // counts.
  return done();
}

// Sets an environment variable for the life of the object (or unsets it for a null value).
class ScopedEnv {
 public:
  // Remembers any earlier value before changing it, so the destructor can put it back.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  // Restores the earlier value, or unsets the variable if it had none, so one test's environment
  // does not carry into the next.
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name passed in must outlive the object; every caller here
  // passes a literal.
  const char* name_;
  std::optional<std::string> old_;
};

// The socket file a copy that crashed leaves behind: bound, then closed without removing it.
void LeaveStaleSocket(const QString& path) {
  // Binding creates the socket file on disk. Closing the descriptor without unlinking leaves a
  // file with nothing listening behind it.
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray native = QFile::encodeName(path);
  // The zero-initialised address supplies the terminating NUL after the copied path bytes.
  std::memcpy(address.sun_path, native.constData(), native.size());
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(fd);
  ASSERT_TRUE(QFileInfo::exists(path));
}

class SingleInstanceTest : public ::testing::Test {
 protected:
  // Paths of settings files inside the fixture's temporary folder.
  QString Settings(const char* name) const { return dir_.filePath(name); }

  // Sends `line` as a later start would, from a thread of its own (the send blocks until
  // the running copy, on this thread's loop, answers).
  SingleInstance::SendResult Send(const QByteArray& line) {
    // The lambda captures copies of the settings path and the line, so the thread holds no
    // reference into the fixture. A new SingleInstance on that thread plays the later start.
    auto result = std::async(std::launch::async, [settings = Settings("settings.ini"), line] {
      return SingleInstance(settings).SendCommand(line);
    });
    // Polls the future while pumping this thread's loop, because the running copy answers only
    // when its events are processed here. Waiting on the future alone would stall both sides. If
    // the 20 s limit passes, get still blocks until the send ends.
    RunLoopUntil(
        [&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
        20000);
    return result.get();
  }

  QTemporaryDir dir_;
  // dir_ is declared first, so it exists when this initialiser reads its path. runtime_ is
  // destroyed first, so the environment is restored before the folder goes away.
  ScopedEnv runtime_{"XDG_RUNTIME_DIR", QFile::encodeName(dir_.path()).constData()};
};

TEST_F(SingleInstanceTest, ALaterStartWithTheSameSettingsRaisesTheRunningCopy) {
  SingleInstance first(Settings("settings.ini"));
  // With nothing listening yet, raising finds no copy and returns false, as it would for a first
  // start.
  ASSERT_FALSE(first.RaiseRunningCopy());
  ASSERT_TRUE(first.Listen());
  QSignalSpy raised(&first, &SingleInstance::raiseRequested);

  SingleInstance second(Settings("settings.ini"));
  EXPECT_TRUE(second.RaiseRunningCopy());
  // The raise arrives as a signal only once this thread's loop delivers the connection.
  EXPECT_TRUE(RunLoopUntil([&] { return raised.count() == 1; }, 5000));
  EXPECT_FALSE(second.Listen()) << "the running copy keeps its socket";
  EXPECT_TRUE(SingleInstance(Settings("settings.ini")).RaiseRunningCopy());
  EXPECT_TRUE(RunLoopUntil([&] { return raised.count() == 2; }, 5000));

  // A different settings path gives a different socket, so this copy runs alongside the first
  // without raising it.
  SingleInstance other(Settings("other.ini"));
  EXPECT_FALSE(other.RaiseRunningCopy());
  EXPECT_TRUE(other.Listen());
  EXPECT_EQ(raised.count(), 2);
}

TEST_F(SingleInstanceTest, TheSocketOfACopyThatCrashedDoesNotBlockTheNextStart) {
  SingleInstance copy(Settings("settings.ini"));
  LeaveStaleSocket(copy.SocketPath());
  // An ASSERT failing inside LeaveStaleSocket returns only from that helper, so the test checks
  // for it here and stops.
  if (HasFatalFailure()) return;
  // The leftover file has no listener, so raising reports no copy, and Listen must still succeed
  // over the file.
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
  // Destroying the copy at the end of the block removes its socket file, so the next start finds
  // no copy rather than a leftover file.
  EXPECT_FALSE(QFileInfo::exists(path));
  EXPECT_FALSE(SingleInstance(Settings("settings.ini")).RaiseRunningCopy());
}

TEST_F(SingleInstanceTest, OnlyWordsOfTheRaiseRequestBringTheCopyToTheFront) {
  SingleInstance copy(Settings("settings.ini"));
  ASSERT_TRUE(copy.Listen());
  QSignalSpy raised(&copy, &SingleInstance::raiseRequested);
  // An empty write, other words and 200 bytes with no newline must not count as a raise.
  for (const QByteArray& words : {QByteArray(), QByteArray("hello\n"), QByteArray(200, 'x')}) {
    QLocalSocket socket;
    socket.connectToServer(copy.SocketPath());
    ASSERT_TRUE(socket.waitForConnected(2000));
    socket.write(words);
    socket.waitForBytesWritten(2000);
    // Gives the copy up to 300 ms to drop the connection. The state is not asserted, so a
    // connection left open just times out.
    RunLoopUntil([&] { return socket.state() == QLocalSocket::UnconnectedState; }, 300);
  }
  EXPECT_EQ(raised.count(), 0);
  // The real raise request still works after the stray connections.
  EXPECT_TRUE(SingleInstance(Settings("settings.ini")).RaiseRunningCopy());
  EXPECT_TRUE(RunLoopUntil([&] { return raised.count() == 1; }, 5000));
}

TEST_F(SingleInstanceTest, ACommandIsTakenOnlyWhenTheRunningCopysHandlerTakesIt) {
  using Result = SingleInstance::SendResult;
  // Before any copy listens, a send reports kNoCopy.
  EXPECT_EQ(Send("talk press"), Result::kNoCopy);
  SingleInstance copy(Settings("settings.ini"));
  ASSERT_TRUE(copy.Listen());
  QSignalSpy raised(&copy, &SingleInstance::raiseRequested);
  EXPECT_EQ(Send("talk press"), Result::kRefused) << "a copy without a handler takes nothing";

  std::vector<QByteArray> lines;
  // Records each line it sees and takes only the exact words talk press. Its return value reaches
  // the sender as kTaken or kRefused.
  copy.SetCommandHandler([&](const QByteArray& line) {
    lines.push_back(line);
    return line == "talk press";
  });
  EXPECT_EQ(Send("talk press"), Result::kTaken);
  EXPECT_EQ(Send("dance"), Result::kRefused);
  EXPECT_EQ(Send(""), Result::kRefused);
  // A line one byte over kMaxLine and a line with an inner newline are refused without reaching
  // the handler, as the recorded lines below show.
  EXPECT_EQ(Send(QByteArray(SingleInstance::kMaxLine + 1, 'x')), Result::kRefused);
  EXPECT_EQ(Send("talk\npress"), Result::kRefused);
  // The empty line does reach the handler, so only length and newlines are filtered out before it.
  EXPECT_EQ(lines, (std::vector<QByteArray>{"talk press", "dance", ""}));
  // Commands never count as raise requests.
  EXPECT_EQ(raised.count(), 0);
}

// Lines straight on the socket, as any program of the user's could write them: the handler
// sees whole lines up to the limit and nothing else, and the copy goes on taking commands.
TEST_F(SingleInstanceTest, OnlyWholeLinesWithinTheLimitReachTheCommandHandler) {
  SingleInstance copy(Settings("settings.ini"));
  ASSERT_TRUE(copy.Listen());
  std::vector<QByteArray> lines;
  copy.SetCommandHandler([&](const QByteArray& line) {
    lines.push_back(line);
    return true;
  });
  const QByteArray longest(SingleInstance::kMaxLine, 'a');
  // Each write goes over its own connection. By the expected lines, only the first line of a
  // connection reaches the handler, an over-long or unterminated line reaches nothing, and any
  // byte values pass through unchanged.
  const QByteArray writes[] = {
      longest + "\n",
      QByteArray(SingleInstance::kMaxLine + 1, 'b') + "\n",
      QByteArray(100000, 'c'),
      "mute on",  // never ends
      "vox on\nvox off\n",
      QByteArray("\0\xff\n", 3),
  };
  for (const QByteArray& bytes : writes) {
    QLocalSocket socket;
    socket.connectToServer(copy.SocketPath());
    ASSERT_TRUE(socket.waitForConnected(2000));
    socket.write(bytes);
    socket.waitForBytesWritten(2000);
    RunLoopUntil([&] { return socket.state() == QLocalSocket::UnconnectedState; }, 300);
  }
  // For example, vox off is dropped although it is a whole line, because it follows vox on over
  // the same connection.
  EXPECT_EQ(lines, (std::vector<QByteArray>{longest, "vox on", QByteArray("\0\xff", 2)}));
  // After all of this the copy still takes a normal command.
  EXPECT_EQ(Send("talk press"), SingleInstance::SendResult::kTaken);
}

// Only the socket's own user may command the copy: another user's process is turned away
// even when the folder and the socket's mode let it reach the socket.
TEST_F(SingleInstanceTest, AnotherUsersCommandIsNotCarriedOut) {
  if (getuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
  // Opens the runtime folder to everyone, so the other user can get as far as the socket inside
  // it.
  ASSERT_EQ(chmod(QFile::encodeName(dir_.path()), 0755), 0);
  SingleInstance copy(Settings("settings.ini"));
  ASSERT_TRUE(copy.Listen());
  struct stat mode {};
  ASSERT_EQ(stat(QFile::encodeName(copy.SocketPath()).constData(), &mode), 0);
  // Listen leaves no group or other permission bits on the socket.
  EXPECT_EQ(mode.st_mode & 077, 0u) << "the socket is open to others";
  bool called = false;
  copy.SetCommandHandler([&](const QByteArray&) { return called = true; });
  const QByteArray path = QFile::encodeName(copy.SocketPath());
  // Opening the socket to all means any refusal has to come from the copy itself.
  ASSERT_EQ(chmod(path.constData(), 0777), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child switches to uid and gid 65534 before connecting. If it cannot switch, it exits
    // with 2, which the parent counts as a failure.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), path.size());
    // A refused connection also means the command was not carried out.
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) _exit(0);
    const char line[] = "talk press\n";
    // The copy may have closed the connection already: a refused write, not a SIGPIPE.
    if (send(fd, line, sizeof line - 1, MSG_NOSIGNAL) < 0) _exit(0);
    char answer[8];
    _exit(read(fd, answer, sizeof answer) > 0 ? 1 : 0);  // any answer means it was taken
  }
  int status = -1;
  bool ended = false;
  // waitpid with WNOHANG polls the child while the loop runs, so the copy can still serve the
  // connection. ended latches, so a child already reaped is not waited for again.
  ASSERT_TRUE(RunLoopUntil(
      [&] { return ended || (ended = waitpid(child, &status, WNOHANG) == child); }, 10000));
  // Exit 0 means no answer came back, 1 that an answer arrived, and 2 that the child could not
  // switch user.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_FALSE(called);
}

TEST_F(SingleInstanceTest, TheSocketIsNamedAfterTheSettingsFilesAbsolutePath) {
  const QString absolute = InstanceSocketPath(Settings("settings.ini"));
  // The socket sits directly in the runtime folder, under a name beginning with corvane-.
  EXPECT_TRUE(absolute.startsWith(dir_.path() + "/corvane-")) << absolute.toStdString();
  EXPECT_NE(absolute, InstanceSocketPath(Settings("other.ini")));
  const QString cwd = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(dir_.path()));
  // A relative path and a dotted path resolve to the same absolute path, so both spellings of one
  // settings file lead to one copy.
  EXPECT_EQ(InstanceSocketPath("settings.ini"), absolute);
  EXPECT_EQ(InstanceSocketPath("./sub/../settings.ini"), absolute);
  // Puts back the working folder for later tests.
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
  // A missing folder is made, and a too-open one is used and left at 0700, as the check below
  // shows. A folder owned by someone else, a symlink or a plain file leaves the copy with no
  // socket path.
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
  // With XDG_RUNTIME_DIR unset, each case gets its own fresh TMPDIR, so it starts with nothing in
  // place.
  ScopedEnv no_runtime("XDG_RUNTIME_DIR", nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir temp;
    ScopedEnv tmpdir("TMPDIR", QFile::encodeName(temp.path()).constData());
    // The expected folder is TMPDIR/corvane-<uid>, for example corvane-1000 for uid 1000.
    const QString folder = temp.path() + QStringLiteral("/corvane-%1").arg(getuid());
    c.prepare(folder);
    SingleInstance copy(Settings("settings.ini"));
    if (!c.used) {
      // With an empty socket path, Listen and RaiseRunningCopy both fail.
      EXPECT_TRUE(copy.SocketPath().isEmpty());
      EXPECT_FALSE(copy.Listen());
      EXPECT_FALSE(copy.RaiseRunningCopy());
      continue;
    }
    EXPECT_TRUE(copy.SocketPath().startsWith(folder + "/"));
    EXPECT_TRUE(copy.Listen());
    struct stat info {};
    ASSERT_EQ(stat(QFile::encodeName(folder), &info), 0);
    // Checked after Listen, so even the 0755 case must end at 0700.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
  }
}

}  // namespace
}  // namespace corvane
