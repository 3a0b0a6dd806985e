#include "platform/serial/qt_serial_port.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdarg>
#include <filesystem>
#include <optional>
#include <string>

namespace {

// The modem lines of one device (a pseudo-terminal's st_rdev; 0: none) as TIOCM_* bits.
dev_t g_lines_device = 0;
int g_lines = 0;

bool IsLinesDevice(int fd) {
  struct stat info {};
  return g_lines_device != 0 && fstat(fd, &info) == 0 && S_ISCHR(info.st_mode) &&
         info.st_rdev == g_lines_device;
}

}  // namespace

// Answers the modem line requests for the chosen device; everything else goes to the C
// library's ioctl.
extern "C" int ioctl(int fd, unsigned long request, ...) {
  va_list args;
  va_start(args, request);
  void* argument = va_arg(args, void*);
  va_end(args);
  if (IsLinesDevice(fd)) {
    int* bits = static_cast<int*>(argument);
    switch (request) {
      case TIOCMGET:
        *bits = g_lines;
        return 0;
      case TIOCMSET:
        g_lines = *bits;
        return 0;
      case TIOCMBIS:
        g_lines |= *bits;
        return 0;
      case TIOCMBIC:
        g_lines &= ~*bits;
        return 0;
      default:
        break;
    }
  }
  using Ioctl = int (*)(int, unsigned long, ...);
  static const auto next = reinterpret_cast<Ioctl>(dlsym(RTLD_NEXT, "ioctl"));
  return next(fd, request, argument);
}

namespace corvane {
namespace {

// Only paths that cannot be a device are opened here: real serial ports on a test machine
// may be its console.
TEST(QtSerialPortTest, MissingOrUnsetPortFailsWithAText) {
  const std::string missing =
      (std::filesystem::temp_directory_path() / "corvane-no-such-dir" / "ttyNONE").string();
  ASSERT_FALSE(std::filesystem::exists(missing));
  QtSerialPort port;
  for (const std::string& device : {missing, std::string()}) {
    std::string error;
    EXPECT_FALSE(port.Open(device, error)) << device;
    EXPECT_FALSE(error.empty()) << device;
    EXPECT_FALSE(port.IsOpen());
  }
  std::string error;
  port.Open(missing, error);
  EXPECT_NE(error.find(missing), std::string::npos) << error;
  port.Close();  // closing a closed port does nothing
  EXPECT_FALSE(port.IsOpen());
}

// A pseudo-terminal carries termios settings like a serial port, but refuses modem lines.
// The fixture opens one and gives it modem lines: ioctl is interposed (below) for the device
// of the pseudo-terminal only, so that QSerialPort, which asks the kernel, sees DTR, RTS and
// CTS as the test holds them.
class PseudoTerminalPort : public testing::Test {
 protected:
  PseudoTerminalPort() {
    char path[128] = {};
    if (openpty(&controller_, &terminal_, path, nullptr, nullptr) != 0) return;
    path_ = path;
    struct stat info {};
    fstat(terminal_, &info);
    g_lines_device = info.st_rdev;
    g_lines = 0;
    // Cleared first: a fresh pseudo-terminal has hang-up on close set already.
    termios settings{};
    tcgetattr(terminal_, &settings);
    settings.c_cflag &= ~HUPCL;
    tcsetattr(terminal_, TCSANOW, &settings);
  }
  ~PseudoTerminalPort() override {
    g_lines_device = 0;
    close(terminal_);
    close(controller_);
  }

  bool HangUpOnClose() const {
    termios settings{};
    return tcgetattr(terminal_, &settings) == 0 && (settings.c_cflag & HUPCL) != 0;
  }

  int controller_ = -1;
  int terminal_ = -1;
  std::string path_;
};

TEST_F(PseudoTerminalPort, OpensWithHangUpOnCloseAndReadsTheLinesBack) {
  ASSERT_FALSE(path_.empty());
  ASSERT_FALSE(HangUpOnClose());
  QtSerialPort port;
  std::string error;
  ASSERT_TRUE(port.Open(path_, error)) << error;
  EXPECT_TRUE(HangUpOnClose());
  EXPECT_EQ(g_lines & (TIOCM_DTR | TIOCM_RTS), TIOCM_DTR | TIOCM_RTS);
  EXPECT_TRUE(port.LinesUp());

  // What the device says counts, not what was asked for.
  g_lines &= ~TIOCM_RTS;
  EXPECT_FALSE(port.LinesUp());
  EXPECT_EQ(port.Cts(), std::optional<bool>(false));
  g_lines |= TIOCM_CTS;
  EXPECT_EQ(port.Cts(), std::optional<bool>(true));

  port.Close();
  EXPECT_EQ(g_lines & (TIOCM_DTR | TIOCM_RTS), 0);
  EXPECT_FALSE(port.LinesUp());
  EXPECT_FALSE(port.Cts().has_value());
}

TEST_F(PseudoTerminalPort, RefusedLinesFailTheOpen) {
  ASSERT_FALSE(path_.empty());
  g_lines_device = 0;  // the pseudo-terminal's own refusal (ENOTTY)
  QtSerialPort port;
  std::string error;
  EXPECT_FALSE(port.Open(path_, error));
  EXPECT_NE(error.find(path_), std::string::npos) << error;
  EXPECT_FALSE(port.IsOpen());
  EXPECT_FALSE(port.LinesUp());
}

}  // namespace
}  // namespace corvane
