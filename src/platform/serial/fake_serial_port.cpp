/*
 * Implements the test serial port as a small state machine whose every change is appended, with
 * the runtime's current time, to one event list; Open and Close change the state, and KeyedSpans
 * and OpenAttempts rebuild their answers from that list alone.
 */
#include "platform/serial/fake_serial_port.h"

#include <algorithm>

namespace corvane {

// A second Open on an open port fails before the refusal is consulted and records no event, so
// OpenAttempts does not count it.
bool FakeSerialPort::Open(const std::string& device, std::string& error) {
  if (open_) {
    error = "Serial port is already open";
    return false;
  }
  switch (refusal_) {
    case Refusal::kNone:
    case Refusal::kLines:
      break;
    case Refusal::kNoSuchPort:
      Record(SerialEvent::kOpenFailed, device);
      error = "Cannot open serial port " + device + ": No such file or directory";
      return false;
    case Refusal::kBusy:
      Record(SerialEvent::kOpenFailed, device);
      error = "Cannot open serial port " + device + ": Device or resource busy";
      return false;
  }
  open_ = true;
  Record(SerialEvent::kOpen, device);
  // With kLines the port counts as open, but LinesUp stays false until Close.
  if (refusal_ == Refusal::kLines) return true;
  dtr_ = true;
  Record(SerialEvent::kDtrUp);
  rts_ = true;
  Record(SerialEvent::kRtsUp);
  return true;
}

std::optional<bool> FakeSerialPort::Cts() const {
  if (!open_) return std::nullopt;
  return cts_;
}

void FakeSerialPort::Close() {
  if (!open_) return;
  if (dtr_) {
    dtr_ = false;
    Record(SerialEvent::kDtrDown);
  }
  if (rts_) {
    rts_ = false;
    Record(SerialEvent::kRtsDown);
  }
  open_ = false;
  Record(SerialEvent::kClose);
}

// Replays the events starting from both lines down: a span starts at the event that brings both
// lines up and ends at the first event that drops either, so DtrUp@100, RtsUp@120, RtsDown@500
// gives {120, 500}.
std::vector<SerialKeyedSpan> FakeSerialPort::KeyedSpans() const {
  std::vector<SerialKeyedSpan> spans;
  bool dtr = false;
  bool rts = false;
  for (const SerialEvent& event : events_) {
    const bool was_keyed = dtr && rts;
    switch (event.kind) {
      case SerialEvent::kDtrUp:
        dtr = true;
        break;
      case SerialEvent::kRtsUp:
        rts = true;
        break;
      case SerialEvent::kDtrDown:
        dtr = false;
        break;
      case SerialEvent::kRtsDown:
        rts = false;
        break;
      default:
        break;
    }
    const bool keyed = dtr && rts;
    if (keyed && !was_keyed) spans.push_back({event.at, std::nullopt});
    if (!keyed && was_keyed) spans.back().to = event.at;
  }
  return spans;
}

int FakeSerialPort::OpenAttempts() const {
  return static_cast<int>(std::count_if(events_.begin(), events_.end(), [](const SerialEvent& e) {
    return e.kind == SerialEvent::kOpen || e.kind == SerialEvent::kOpenFailed;
  }));
}

void FakeSerialPort::Record(SerialEvent::Kind kind, const std::string& device) {
  events_.push_back({runtime_.now(), kind, device});
}

}  // namespace corvane
