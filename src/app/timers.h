#pragma once

#include "platform/runtime/runtime.h"
#include "platform/runtime/timer.h"

namespace corvane {

// How long the NAT probe may go unanswered before the firewall warning is shown.
inline constexpr Millis kFirewallCheckDelay{15000};

// The Timers module: every periodic session timer, created in this order and counting from
// creation (ManualTrans excepted). The client core gives each its OnTimer.
class TTimers {
 public:
  explicit TTimers(Runtime& runtime);
  TTimers(const TTimers&) = delete;
  TTimers& operator=(const TTimers&) = delete;

  TTimer Reg;            // registration request
  TTimer PrivChannel01;  // private channel requests of slots 1 to 3
  TTimer PrivChannel02;
  TTimer PrivChannel03;
  TTimer Startup;        // the one-shot start-up step
  TTimer Stun;           // the NAT probe
  TTimer Event;          // counts the seconds since the last announcement
  TTimer ACK;            // the liveness pass
  TTimer ManualTrans;    // ends a manual transmission indication
  TTimer MsgTimer;       // rests the status line
  TTimer FirewallCheck;  // one-shot: the probe still unanswered shows the firewall warning

  void StopAll();
};

}  // namespace corvane
