#include "platform/serial/qt_serial_port.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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

}  // namespace
}  // namespace corvane
