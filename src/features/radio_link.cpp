#include "features/radio_link.h"

#include <utility>

namespace corvane {

TRadioLink::TRadioLink(Runtime& runtime, SerialPort& port, std::function<bool()> transmitting,
                       std::function<std::string()> port_name)
    : port_(port),
      transmitting_(std::move(transmitting)),
      port_name_(std::move(port_name)),
      ptt_timer_(runtime, kReleaseDelay, false),
      limit_timer_(runtime, kDefaultTimeLimit, false) {
  ptt_timer_.OnTimer = [this] { ReleaseRadio(); };
  limit_timer_.OnTimer = [this] { TimeOut(); };
}

TRadioLink::~TRadioLink() {
  port_.Close();
}

void TRadioLink::KeyRadio() {
  if (transmitting_ && transmitting_()) return;
  ptt_timer_.SetEnabled(false);
  if (timed_out_) {
    // Voice goes on: the pause that ends the time-out starts again.
    ptt_timer_.SetEnabled(true);
    return;
  }
  if (!port_.IsOpen()) {
    if (!OpenPort()) {
      SetMicLed(false);
      return;
    }
    const Millis limit = time_limit_ ? time_limit_() : kDefaultTimeLimit;
    if (limit > Millis::zero()) {
      limit_timer_.SetInterval(limit);
      limit_timer_.SetEnabled(true);
    }
    // What the device reports, not what was asked for: a port whose lines did not rise keys
    // nothing, and the LED says so.
    SetMicLed(port_.LinesUp());
  }
  ptt_timer_.SetEnabled(true);
}

void TRadioLink::ReleaseRadio() {
  timed_out_ = false;
  limit_timer_.SetEnabled(false);
  SetMicLed(false);
  port_.Close();
  ptt_timer_.SetEnabled(false);
}

void TRadioLink::TimeOut() {
  limit_timer_.SetEnabled(false);
  timed_out_ = true;
  port_.Close();
  SetMicLed(false);
  // PTTTimer1 keeps running from the last keying: when it runs out, voice has paused.
  if (OnTimeOut) OnTimeOut();
}

bool TRadioLink::OpenPort() {
  const std::string device = port_name_ ? port_name_() : std::string();
  std::string error;
  if (port_.Open(device, error)) {
    port_error_.clear();
    failed_port_.clear();
    return true;
  }
  if (error.empty()) error = "Cannot open serial port " + device;
  const bool new_run = port_error_.empty() || failed_port_ != device;
  port_error_ = error;
  failed_port_ = device;
  // Last, so that a handler may do anything, even end the link.
  if (new_run && OnPortError) OnPortError(error);
  return false;
}

void TRadioLink::SetMicLed(bool lit) {
  if (lit == mic_led_) return;
  mic_led_ = lit;
  if (OnMicLed) OnMicLed(lit);
}

}  // namespace corvane
