#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/runtime.h"
#include "platform/serial/serial_port.h"

namespace corvane {

// One change at a fake port, stamped with the runtime's clock.
struct SerialEvent {
  enum Kind { kOpen, kOpenFailed, kDtrUp, kRtsUp, kDtrDown, kRtsDown, kClose };
  Millis at;
  Kind kind;
  std::string device;  // the device asked for, on kOpen and kOpenFailed

  bool operator==(const SerialEvent&) const = default;
};

// A time span in which DTR and RTS were both asserted; `to` is empty while they still are.
struct SerialKeyedSpan {
  Millis from;
  std::optional<Millis> to;

  bool operator==(const SerialKeyedSpan&) const = default;
};

// A SerialPort for tests that touches no device: it records every open, failed open, line
// change and close with the time of the runtime it was given, and can be told to refuse
// opening as a missing or a busy port would, or to leave its lines down. Its CTS line is set
// by the test.
class FakeSerialPort : public SerialPort {
 public:
  // kLines: the port opens, but DTR and RTS stay down, as with a driver that ignores the
  // request without saying so.
  enum class Refusal { kNone, kNoSuchPort, kBusy, kLines };

  explicit FakeSerialPort(const Runtime& runtime) : runtime_(runtime) {}

  bool Open(const std::string& device, std::string& error) override;
  bool IsOpen() const override { return open_; }
  void Close() override;
  bool LinesUp() const override { return open_ && dtr_ && rts_; }
  std::optional<bool> Cts() const override;

  // Every Open from now on fails the given way, until set back to kNone.
  void SetRefusal(Refusal refusal) { refusal_ = refusal; }
  // What CTS reads while the port is open; empty: it cannot be read, as after the device was
  // unplugged.
  void SetCts(std::optional<bool> cts) { cts_ = cts; }

  bool Dtr() const { return dtr_; }
  bool Rts() const { return rts_; }
  const std::vector<SerialEvent>& Events() const { return events_; }
  // The spans in which both lines were up, in order.
  std::vector<SerialKeyedSpan> KeyedSpans() const;
  // Open calls that reached the device, successful or not.
  int OpenAttempts() const;

 private:
  void Record(SerialEvent::Kind kind, const std::string& device = {});

  const Runtime& runtime_;
  Refusal refusal_ = Refusal::kNone;
  bool open_ = false;
  bool dtr_ = false;
  bool rts_ = false;
  std::optional<bool> cts_ = false;
  std::vector<SerialEvent> events_;
};

}  // namespace corvane
