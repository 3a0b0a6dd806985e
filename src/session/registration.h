#pragma once

#include "protocol/control_datagram.h"
#include "session/session_context.h"

namespace corvane {

// The client's dialogue with the server on the control socket: registration (at most 11
// requests, 2 s apart), the announcement about every 10 seconds once the peer port is
// known, and the log-off.
class Registration {
 public:
  explicit Registration(SessionContext& context) : c_(context) {}

  // The Reg timer's tick: counts, asks, and stops after the 11th request.
  void RegTick();
  // The Event timer's tick: one more second since the last announcement.
  void EventTick() { ++c_.sys.AnnounceCounter; }
  // The configuration dialog was confirmed: up to 11 requests again.
  void Restart();
  void OnRegisterReply(const TControlDatagram& reply);

  void SendRegister();
  // Nothing while the peer port is unknown; otherwise announces and counts from 0 again.
  void SendAnnounce();
  void SendLogoff();

  int RegCount() const { return reg_count_; }

 private:
  SessionContext& c_;
  int reg_count_ = 0;
};

}  // namespace corvane
