/*
 * Drives a timer that polls the serial port's CTS line and turns its changes into OnTalk calls
 * through SetHeld, which reports only real changes. Start chooses the device and arms the timer.
 * Poll opens the port when needed and reads CTS, and Fail stretches the timer to the retry
 * interval while reporting only the first failure of a run.
 */
#include "features/foot_switch.h"

#include <utility>

namespace corvane {

TFootSwitch::TFootSwitch(Runtime& runtime, SerialPort& port, std::function<std::string()> port_name)
    : port_(port), port_name_(std::move(port_name)), poll_timer_(runtime, kPollInterval, false) {
  poll_timer_.OnTimer = [this] { Poll(); };
}

TFootSwitch::~TFootSwitch() {
  port_.Close();
}

void TFootSwitch::Start() {
  const std::string device = port_name_ ? port_name_() : std::string();
  // With no device set, everything is released and the remembered name is cleared, so naming a
  // device later counts as a change.
  if (device.empty()) {
    Stop();
    device_.clear();
    return;
  }
  if (device != device_) {
    Stop();
    device_ = device;
    failing_ = false;
  }
  if (poll_timer_.Enabled()) return;
  poll_timer_.SetInterval(kPollInterval);
  poll_timer_.SetEnabled(true);
  // Polls at once so talk matches the switch without waiting 20 ms for the first tick.
  Poll();
}

void TFootSwitch::Stop() {
  poll_timer_.SetEnabled(false);
  port_.Close();
  SetHeld(false);
}

void TFootSwitch::Poll() {
  if (!port_.IsOpen()) {
    std::string error;
    if (!port_.Open(device_, error)) {
      Fail(error.empty() ? "Cannot open serial port " + device_ : error);
      return;
    }
    failing_ = false;
    // After a successful open, the timer goes from the retry interval back to fast polling.
    poll_timer_.SetInterval(kPollInterval);
  }
  const std::optional<bool> cts = port_.Cts();
  if (!cts) {
    port_.Close();
    SetHeld(false);
    Fail("Cannot read CTS of serial port " + device_);
    return;
  }
  SetHeld(*cts);
}

void TFootSwitch::Fail(std::string error) {
  poll_timer_.SetInterval(kRetryInterval);
  if (failing_) return;
  failing_ = true;
  if (OnPortError) OnPortError("Foot switch: " + error);
}

void TFootSwitch::SetHeld(bool held) {
  if (held == held_) return;
  held_ = held;
  if (OnTalk) OnTalk(held);
}

}  // namespace corvane
