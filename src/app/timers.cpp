/*
 * Creates the session timers with their intervals and start states, and can switch every one of
 * them off.
 */
#include "app/timers.h"

namespace corvane {

TTimers::TTimers(Runtime& runtime)
    : Reg(runtime, Millis(2000), true),
      PrivChannel01(runtime, Millis(1000), true),
      PrivChannel02(runtime, Millis(1000), true),
      PrivChannel03(runtime, Millis(1000), true),
      Startup(runtime, Millis(1000), true),
      Stun(runtime, Millis(1000), true),
      Event(runtime, Millis(1000), true),
      ACK(runtime, Millis(10000), true),
      ManualTrans(runtime, Millis(250), false),
      MsgTimer(runtime, Millis(10000), true),
      FirewallCheck(runtime, kFirewallCheckDelay, true) {}

void TTimers::StopAll() {
  // The list must name every member, so a timer added to the class needs adding here as well.
  for (TTimer* timer : {&Reg, &PrivChannel01, &PrivChannel02, &PrivChannel03, &Startup, &Stun,
                        &Event, &ACK, &ManualTrans, &MsgTimer, &FirewallCheck}) {
    timer->SetEnabled(false);
  }
}

}  // namespace corvane
