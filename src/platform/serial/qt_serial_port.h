#pragma once

#include <memory>
#include <string>

#include "platform/serial/serial_port.h"

class QSerialPort;

namespace corvane {

// The SerialPort on a QSerialPort: opened read-write and exclusively at 19200 baud 8N1
// without flow control and with hang-up on close (HUPCL) set, then DTR and RTS raised
// explicitly, so that the lines do not depend on what the driver does at open. Closing drops
// both lines before the port is closed; should the process die instead, the kernel drops them
// when it closes the device. The line states are read back from the device (TIOCMGET).
class QtSerialPort : public SerialPort {
 public:
  QtSerialPort();
  ~QtSerialPort() override;
  QtSerialPort(const QtSerialPort&) = delete;
  QtSerialPort& operator=(const QtSerialPort&) = delete;

  bool Open(const std::string& device, std::string& error) override;
  bool IsOpen() const override;
  void Close() override;
  bool LinesUp() const override;
  std::optional<bool> Cts() const override;

 private:
  std::unique_ptr<QSerialPort> port_;
};

}  // namespace corvane
