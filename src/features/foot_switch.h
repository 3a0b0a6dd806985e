#pragma once

#include <functional>
#include <string>

#include "platform/runtime/runtime.h"
#include "platform/runtime/timer.h"
#include "platform/serial/serial_port.h"

namespace corvane {

// A foot switch on a serial port: talk is held while its CTS line is asserted. The port is
// opened (which raises DTR and RTS, the supply a switch between RTS and CTS needs) and CTS is
// read every 20 ms on the runtime's loop. A port that cannot be opened is reported once and
// tried again every 2 s, quietly; a port whose CTS can no longer be read (unplugged) releases
// talk, is closed and is tried again the same way. Talk is never left held by a switch that
// is gone.
class TFootSwitch {
 public:
  static constexpr Millis kPollInterval{20};
  static constexpr Millis kRetryInterval{2000};

  // `port` must outlive the switch; `port_name` gives the device, empty for none, and is read
  // at every Start.
  TFootSwitch(Runtime& runtime, SerialPort& port, std::function<std::string()> port_name);
  // Closes the port; calls no callback.
  ~TFootSwitch();
  TFootSwitch(const TFootSwitch&) = delete;
  TFootSwitch& operator=(const TFootSwitch&) = delete;

  // Reads the port name: empty stops the switch; another name than before releases talk and
  // closes the old port; then the port is opened (at once) and polled.
  void Start();
  // Releases talk, closes the port and stops polling.
  void Stop();

  bool Held() const { return held_; }
  bool Running() const { return poll_timer_.Enabled(); }

  // Called when talk is to be held (true) or released (false).
  std::function<void(bool held)> OnTalk;
  // Called with a text for the user once per run of failures of the same port: again only
  // after the port has worked or another port has been set.
  std::function<void(const std::string& error)> OnPortError;

 private:
  void Poll();
  void Fail(std::string error);
  void SetHeld(bool held);

  SerialPort& port_;
  std::function<std::string()> port_name_;
  TTimer poll_timer_;
  std::string device_;
  bool held_ = false;
  bool failing_ = false;
};

}  // namespace corvane
