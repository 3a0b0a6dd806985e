#pragma once

#include <optional>
#include <string>

namespace corvane {

// A serial port reduced to its modem control lines: DTR and RTS are asserted while the port
// is open and dropped when it closes, and CTS can be read. Nothing is ever written to it or
// read from it; a radio's push-to-talk input is wired to DTR and RTS, a foot switch to CTS.
class SerialPort {
 public:
  virtual ~SerialPort() = default;

  // Opens `device` (a path such as "/dev/ttyUSB0") and asserts DTR and RTS. Returns false and
  // puts a short text for the user in `error` when the port cannot be opened or its lines
  // cannot be raised; the port is then closed. An open port refuses a second Open and stays
  // as it is.
  virtual bool Open(const std::string& device, std::string& error) = 0;
  virtual bool IsOpen() const = 0;
  // Drops DTR and RTS and closes the port; nothing happens when it is closed.
  virtual void Close() = 0;
  // Whether DTR and RTS are both asserted, as the device reports them now (not as they were
  // asked for). False for a closed port or when the device cannot tell.
  virtual bool LinesUp() const = 0;
  // The CTS line as the device reports it now; empty for a closed port or when it cannot be
  // read (a device unplugged while open).
  virtual std::optional<bool> Cts() const = 0;
};

}  // namespace corvane
