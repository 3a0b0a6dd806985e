#pragma once

#include <functional>
#include <string>

#include "platform/runtime/runtime.h"
#include "platform/runtime/timer.h"
#include "platform/serial/serial_port.h"

namespace corvane {

// Keys a radio transmitter while voice arrives on the channel it relays: the serial port is
// opened, raising DTR and RTS, at the first keying, and closed 1000 ms after the last one.
// The receive path calls KeyRadio for every accepted voice datagram that VoiceKeysRadio lets
// through; PTTTimer1 runs ReleaseRadio. Everything runs on the runtime's loop.
//
// A transmit time-out keeps a stuck stream from keying the radio for ever: once the lines
// have been up for the time limit at a stretch they drop, and keying resumes only after voice
// has paused for the release delay (PTTTimer1 running out).
class TRadioLink {
 public:
  static constexpr Millis kReleaseDelay{1000};
  static constexpr Millis kDefaultTimeLimit{180000};

  // `port` is the ComPort and must outlive the link. `transmitting` tells whether this client
  // is sending voice itself; `port_name` gives the device to open, read at every open so that
  // a changed setting takes effect at the next keying.
  TRadioLink(Runtime& runtime, SerialPort& port, std::function<bool()> transmitting,
             std::function<std::string()> port_name);
  // Closes the port (the lines drop); calls no callback.
  ~TRadioLink();
  TRadioLink(const TRadioLink&) = delete;
  TRadioLink& operator=(const TRadioLink&) = delete;

  // The longest the radio stays keyed at a stretch, read at every keying that raises the
  // lines; zero or less: no limit. Unset: kDefaultTimeLimit.
  void SetTimeLimit(std::function<Millis()> limit) { time_limit_ = std::move(limit); }

  // Does nothing while this client transmits. After a time-out it only restarts the pause
  // PTTTimer1 waits for. Otherwise keys the transmitter for a fresh 1000 ms; the LED then
  // shows the lines as the port reports them. When the port cannot be opened the LED stays
  // dark, the timer stays stopped and OnPortError tells why; the next call tries the port
  // again. Never throws for a port failure: the voice that called it is played all the same.
  void KeyRadio();
  // Darkens the LED, closes the port, stops the timers and ends a time-out.
  void ReleaseRadio();

  bool MicLedLit() const { return mic_led_; }
  bool Keyed() const { return port_.IsOpen(); }
  // The time limit ran out and voice has not paused since.
  bool TimedOut() const { return timed_out_; }
  const TTimer& PTTTimer1() const { return ptt_timer_; }
  // The text of the last failed open while the failure lasts; empty otherwise.
  const std::string& PortError() const { return port_error_; }

  // RadioMicLed: called when the LED changes, with its new state.
  std::function<void(bool lit)> OnMicLed;
  // Called with the error text once per run of failed opens of the same port: again only
  // after an open has succeeded or the port name has changed.
  std::function<void(const std::string& error)> OnPortError;
  // Called when the time limit drops the lines.
  std::function<void()> OnTimeOut;

 private:
  void SetMicLed(bool lit);
  bool OpenPort();
  void TimeOut();

  SerialPort& port_;
  std::function<bool()> transmitting_;
  std::function<std::string()> port_name_;
  std::function<Millis()> time_limit_;
  TTimer ptt_timer_;
  TTimer limit_timer_;
  bool mic_led_ = false;
  bool timed_out_ = false;
  std::string port_error_;
  std::string failed_port_;  // the port of the current failure run
};

}  // namespace corvane
