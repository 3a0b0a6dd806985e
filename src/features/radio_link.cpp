#include "features/radio_link.h"

#include <utility>

namespace corvane {

TRadioLink::TRadioLink(Runtime& runtime, SerialPort& port, std::function<bool()> transmitting,
                       std::function<std::string()> port_name)
    : port_(port),
      transmitting_(std::move(transmitting)),
      port_name_(std::move(port_name)),
      ptt_timer_(runtime, kReleaseDelay, false) {
  ptt_timer_.OnTimer = [this] { ReleaseRadio(); };
}

TRadioLink::~TRadioLink() {
  port_.Close();
}

void TRadioLink::KeyRadio() {
  if (transmitting_ && transmitting_()) return;
  SetMicLed(true);
  ptt_timer_.SetEnabled(false);
  if (!port_.IsOpen() && !OpenPort()) return;
  ptt_timer_.SetEnabled(true);
}

void TRadioLink::ReleaseRadio() {
  SetMicLed(false);
  port_.Close();
  ptt_timer_.SetEnabled(false);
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
